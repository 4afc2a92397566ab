#pragma once
// Runs a part of a test as on a desktop whose system locale is another one
// (German by default: a comma as decimal separator, a dot between groups):
// the C library's locale and Qt's default locale, both put back when the
// guard goes.

#include <QByteArray>
#include <QLocale>

#include <clocale>

class TSystemLocaleGuard {
public:
    explicit TSystemLocaleGuard(const QLocale& locale = QLocale(QLocale::German, QLocale::Germany),
                                const char* cName = "de_DE.UTF-8")
        : savedQt_(QLocale())
    {
        if (const char* now = std::setlocale(LC_ALL, nullptr))
            savedC_ = now;
        // A machine without that locale keeps its own for the C library;
        // Qt's default locale is what the program reads through.
        std::setlocale(LC_ALL, cName);
        QLocale::setDefault(locale);
    }
    ~TSystemLocaleGuard()
    {
        QLocale::setDefault(savedQt_);
        std::setlocale(LC_ALL, savedC_.isEmpty() ? "C" : savedC_.constData());
    }
    TSystemLocaleGuard(const TSystemLocaleGuard&) = delete;
    TSystemLocaleGuard& operator=(const TSystemLocaleGuard&) = delete;

private:
    QLocale savedQt_;
    QByteArray savedC_;
};
