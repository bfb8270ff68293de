#pragma once

// A dense matrix of floats, row-major, for the physics solver. Contents are
// not cleared on allocation. Dimensions whose element count does not fit the
// heap's sizes are refused: the matrix is then empty. Not safe for concurrent use.
class FloatMatrix {
public:
    FloatMatrix() = default;
    ~FloatMatrix();
    FloatMatrix(const FloatMatrix&) = delete;
    FloatMatrix& operator=(const FloatMatrix&) = delete;

    // Frees the old data, stores the dimensions and allocates rows * columns
    // floats. Result: 0, or -1 (empty matrix) for negative or too large
    // dimensions or a heap that cannot serve them.
    int create(int rows, int columns);
    // Frees the data and zeroes the dimensions.
    void destroy();
    // create, but only when a dimension changes (the contents are then lost).
    int resize(int rows, int columns);
    // Element by element this - other. Result: 0, or -1 when the dimensions differ.
    int subtract(const FloatMatrix& other);
    void negate();

    int rows() const { return rowCount; }
    int columns() const { return columnCount; }
    float* data() { return values; }
    const float* data() const { return values; }
    float& at(int row, int column) { return values[row * columnCount + column]; }
    float at(int row, int column) const { return values[row * columnCount + column]; }

private:
    int rowCount = 0;
    int columnCount = 0;
    float* values = nullptr;
};
