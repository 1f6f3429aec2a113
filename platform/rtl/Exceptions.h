#pragma once

#include <stdexcept>
#include <string>

namespace rtl {

// Base of the errors the system raises inside a library. Messages are UTF-8.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& msg) : std::runtime_error(msg) {}
};

// A text that does not convert to the wanted type.
class EConvertError : public Exception {
    using Exception::Exception;
};

// A value outside its type's range.
class ERangeError : public Exception {
    using Exception::Exception;
};

// A property that cannot take the given value.
class EPropertyConvertError : public Exception {
    using Exception::Exception;
};

// An index outside a list.
class EListError : public Exception {
    using Exception::Exception;
};

// A file that cannot be created, opened, read or written.
class EFileError : public Exception {
    using Exception::Exception;
};

}  // namespace rtl
