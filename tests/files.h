// SPDX-License-Identifier: MIT
#pragma once
// Helpers for the Qt tests that store records: the file's bytes and a fresh working folder.

#include "records/recordfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

inline QString Q(const String& text)
{
    return QString::fromStdString(text);
}

inline QByteArray Bytes(const RecordEntry& entry)
{
    return QByteArray(reinterpret_cast<const char*>(&entry), RecordSize);
}

inline void WriteFile(const QByteArray& bytes)
{
    QFile file(RecordsFileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray ReadFile()
{
    QFile file(RecordsFileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray Table(const std::vector<std::pair<String, int32_t>>& entries)
{
    QByteArray bytes;
    for (const auto& [name, time] : entries)
        bytes += Bytes(MakeRecord(name, time));
    return bytes;
}

// A table of entries named after their times.
inline QByteArray Times(const std::vector<int32_t>& times)
{
    std::vector<std::pair<String, int32_t>> entries;
    for (int32_t t : times)
        entries.push_back({"Игрок " + std::to_string(t), t});
    return Table(entries);
}

// A fresh, empty working directory for one test, so "vurma.rek" is found where the program
// looks for it; the old one comes back afterwards.
class ScratchDirectory {
public:
    ScratchDirectory() : home_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~ScratchDirectory()
    {
        chmod(qPrintable(dir_.path()), 0700); // a test may have made it read-only
        QDir::setCurrent(home_);
    }

private:
    QString home_;
    QTemporaryDir dir_;
};
