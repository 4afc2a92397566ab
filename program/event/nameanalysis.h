#pragma once
// Splitting a person's full name into first and last name, and guessing a
// gender code from a first name. One instance serves the whole program
// (NameAnalysis()); it reads "firstnames.map" (ini section FIRSTNAMES:
// first name = gender code) from the program's configuration folder when
// created, and the prefixes that begin a last name (configuration section
// NameAnalysis, key LastNameStarts, a comma text) on first use.

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TUTF8IniFile;

class TNameAnalysis {
public:
    TNameAnalysis();
    ~TNameAnalysis();

    // "First Last", "Anna Maria Schmidt", "Pieter van Dam", "Schmidt|Anna".
    void SplitName(const QString& name, QString& firstname, QString& lastname);
    // The gender code of the first word of the name ("" when unknown).
    QString DetermineGender(const QString& name);
    // Position (from 1) of the blank before the first configured prefix
    // found as a whole word, or 0.
    int LastNameStartSymbolPos(const QString& name);

private:
    QHash<QString, QString> FFirstNames; // lower-cased first name -> gender code
    std::optional<QStringList> FLastNameStarts;
};

// The program's instance (created on first use); the generic data set's
// name splitter is hooked to it.
TNameAnalysis* NameAnalysis();
// Frees the instance (the next use reads the files again).
void FreeNameAnalysis();
