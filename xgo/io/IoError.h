// Failure of a document, text-format or vector I/O operation. The message
// is meant for the user (UTF-8, names the file and the reason).
#pragma once

#include <stdexcept>
#include <string>

namespace xgo::io {

class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace xgo::io
