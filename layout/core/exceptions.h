// Exceptions raised inside the layout library for bad input and unusable
// files. None of them may leave an exported function: the code that runs the
// failing step catches them and turns them into a failure result.
#ifndef OVL_CORE_EXCEPTIONS_H
#define OVL_CORE_EXCEPTIONS_H

#include <exception>
#include <string>

// Common base of the library's own error classes (the XML parser's error is
// deliberately not one of them, so catch sites can tell the two apart).
class stdexception : public std::exception {
public:
    explicit stdexception(std::string message) : m_message(std::move(message)) {}
    ~stdexception() override = default;
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
};

// Tokenizer past its last token; SVG path and transform syntax.
class parse_error : public stdexception {
public:
    using stdexception::stdexception;
};

// Container misuse such as a refused duplicate key.
class list_error : public stdexception {
public:
    using stdexception::stdexception;
};

// An encoding name that cannot be used.
class encoding_error : public stdexception {
public:
    using stdexception::stdexception;
};

// Malformed or missing binary data (fonts, images).
class format_error : public stdexception {
public:
    using stdexception::stdexception;
};

// A file that cannot be read.
class load_error : public stdexception {
public:
    using stdexception::stdexception;
};

// A syntax error of the XML parser with the place where it was detected.
class TXmlParserError : public std::exception {
public:
    TXmlParserError(int offset, int line, int column, std::string message)
        : m_offset(offset), m_line(line), m_column(column), m_message(std::move(message))
    {
    }
    ~TXmlParserError() override = default;

    const char* what() const noexcept override { return m_message.c_str(); }
    int Offset() const { return m_offset; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }
    std::string Message() const { return m_message; }

private:
    int m_offset;  // position of the offending byte, from 1
    int m_line;    // from 1
    int m_column;  // from 1
    std::string m_message;
};

#endif
