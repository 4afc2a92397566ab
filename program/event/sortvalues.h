#pragma once
// How guests and seats are put in order by a field's text, wherever the
// program sorts them (sorters, report lists): under the user's locale,
// letter case ignored, and runs of digits compared as numbers, so that
// "Tisch 2" comes before "Tisch 10" and seat 2 before seat 10.

#include <QCollator>
#include <QString>

class TSortValueCollator {
public:
    TSortValueCollator();
    // Below 0 when a goes before b, 0 when they sort alike, else above 0.
    int compare(const QString& a, const QString& b) const;

private:
    QCollator FCollator;
};
