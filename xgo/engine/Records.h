// Open field records: working copies of an object's fields (or of the
// fields of an object to come), written back on commit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xgo.h"

namespace xgo {

class Map;

struct Record {
    std::uint32_t mapSerial = 0;
    bool forNewObject = false;
    std::uint32_t object = 0;  // object index (existing objects)
    int typeNo = 0;
    int subtypeNo = 0;
    std::uint32_t subtypeSlot = 0;
    std::vector<std::string> values;  // field n-1
    std::vector<std::uint8_t> dirty;  // field n-1 written since opening
};

// Slots reused after close; a handle carries its slot and a generation so a
// closed record's handle never reaches the slot's next user.
class RecordTable {
public:
    XGORECORD open();
    Record* get(XGORECORD handle);
    bool close(XGORECORD handle);
    // Closes every record of a map (the map is closing).
    void closeAllOf(std::uint32_t mapSerial);

private:
    struct Slot {
        std::uint32_t generation = 1;
        bool used = false;
        Record record;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace xgo
