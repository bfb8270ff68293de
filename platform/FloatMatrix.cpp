/*
 * Owns one heap block of floats and keeps the dimensions in step with it. They are stored only
 * after the allocation has succeeded, so a failed create leaves the empty state that destroy set
 * up.
 */
#include "platform/FloatMatrix.h"

#include "platform/sys_memory.h"

FloatMatrix::~FloatMatrix() {
    destroy();
}

int FloatMatrix::create(int rows, int columns) {
    destroy();
    if (rows < 0 || columns < 0) {
        return -1;
    }
    long long bytes =
        static_cast<long long>(rows) * columns * static_cast<long long>(sizeof(float));
    if (bytes > 0x7FFFFFFFLL) {
        return -1;
    }
    // A zero dimension is valid: no block is allocated, but both dimensions are still stored.
    if (bytes > 0) {
        values = static_cast<float*>(sys_alloc(static_cast<int>(bytes)));
        if (values == nullptr) {
            return -1;
        }
    }
    rowCount = rows;
    columnCount = columns;
    return 0;
}

void FloatMatrix::destroy() {
    sys_free(values);
    values = nullptr;
    rowCount = 0;
    columnCount = 0;
}

int FloatMatrix::resize(int rows, int columns) {
    // The shape is compared, not the size: going from 2 by 3 to 3 by 2 reallocates.
    if (rows == rowCount && columns == columnCount) {
        return 0;
    }
    return create(rows, columns);
}

int FloatMatrix::subtract(const FloatMatrix& other) {
    if (other.rowCount != rowCount || other.columnCount != columnCount) {
        return -1;
    }
    int n = rowCount * columnCount;
    for (int i = 0; i < n; ++i) {
        values[i] -= other.values[i];
    }
    return 0;
}

void FloatMatrix::negate() {
    int n = rowCount * columnCount;
    for (int i = 0; i < n; ++i) {
        values[i] = -values[i];
    }
}
