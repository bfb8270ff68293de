#pragma once

#include "platform/T_Container.h"
#include "platform/sys_byteorder.h"
#include "script/runtime/FieldEntry.h"
#include "script/runtime/IoObject.h"
#include "script/runtime/MethodEntry.h"

// A count and an array of owned fixed-size records: the field table ("FILD")
// and the method table ("MTHD") of a class. Serialised as u32 count, then each
// record. Owned by its class.
template <typename Record>
class RecordTable : public IoObject {
public:
    RecordTable() = default;
    ~RecordTable() override {
        for (int i = 0; i < records.count(); ++i) {
            delete at(i);
        }
    }
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    int count() const { return records.count(); }
    // The record at position, or null.
    Record* at(int position) const { return static_cast<Record*>(records.get(position)); }
    // Takes record over. Result: its position, or -1 when the heap is full
    // (the record is then deleted).
    int append(Record* record) {
        if (record == nullptr || records.push(record) != 0) {
            delete record;
            return -1;
        }
        return records.count() - 1;
    }

    int ioSize() const override { return 4 + records.count() * Record::kIoSize; }
    int ioWrite(std::uint8_t* buffer) const override {
        sys_write_u32le(buffer, static_cast<std::uint32_t>(records.count()));
        for (int i = 0; i < records.count(); ++i) {
            at(i)->ioWrite(buffer + 4 + i * Record::kIoSize);
        }
        return ioSize();
    }
    int ioRead(const std::uint8_t* buffer, int available) override {
        if (available < 4) {
            return IO_TRUNCATED;
        }
        std::uint32_t total = sys_read_u32le(buffer);
        if (total > static_cast<std::uint32_t>((available - 4) / Record::kIoSize)) {
            return IO_TRUNCATED;
        }
        int n = static_cast<int>(total);
        if (records.reserve(n) != 0) {
            return IO_DAMAGED;
        }
        for (int i = 0; i < n; ++i) {
            auto* record = new Record;
            if (record == nullptr) {
                return IO_DAMAGED;
            }
            record->ioRead(buffer + 4 + i * Record::kIoSize);
            records.push(record);
        }
        return 4 + n * Record::kIoSize;
    }

private:
    T_Container records;
};

using FieldTable = RecordTable<FieldEntry>;
using MethodTable = RecordTable<MethodEntry>;
