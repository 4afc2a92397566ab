#pragma once
// The program's exception classes. Every error the foundation raises is an
// EOvError carrying a user-readable message; callers that show errors catch
// EOvError (or std::exception) and show message().

#include <QString>

#include <stdexcept>

class EOvError : public std::runtime_error {
public:
    explicit EOvError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A settings file could not be written (PROMPT_TEXTS FILE_WRITE_ERROR: the
// file and the reason).
class EIniFileException : public EOvError {
public:
    using EOvError::EOvError;
};

// Writing a text file or stream failed.
class EInOutError : public EOvError {
public:
    using EOvError::EOvError;
};

// A text could not be converted (for instance a hexadecimal pair).
class EConvertError : public EOvError {
public:
    using EOvError::EOvError;
};

// Integer arithmetic on coordinates, or a float-to-integer conversion,
// would overflow.
class EIntOverflow : public EOvError {
public:
    using EOvError::EOvError;
};
