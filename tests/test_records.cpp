// SPDX-License-Identifier: MIT
// The records file, its stream underneath, and times in words.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <csignal>
#include <functional>
#include <grp.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>


class TestRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchDirectory> dir_;

private slots:
    void init() { dir_ = std::make_unique<ScratchDirectory>(); }
    void cleanup() { dir_.reset(); }

    void countReadAndRewrite_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("count");
        QTest::newRow("empty") << 0 << 0;
        QTest::newRow("27 bytes") << 27 << 0;
        QTest::newRow("one record") << 28 << 1;
        QTest::newRow("ten records and 10 stray bytes") << 290 << 10;
        QTest::newRow("twelve records") << 12 * RecordSize << 10;
    }
    void countReadAndRewrite()
    {
        QFETCH(int, size);
        QFETCH(int, count);
        QByteArray before;
        for (int k = 0; k < size / RecordSize; ++k)
            before += Bytes(MakeRecord("Игрок " + std::to_string(k), 100 + k));
        before += QByteArray(size % RecordSize, '\xEE');
        WriteFile(before);

        {
            RecordsFile file(fmOpenReadWrite);
            QCOMPARE(file.Count(), count);
            for (int k = count - 1; k >= 0; --k) {
                const RecordEntry entry = file.Read(k);
                QCOMPARE(Q(RecordName(entry)), Q("Игрок " + std::to_string(k)));
                QCOMPARE(RecordTime(entry), 100 + k);
            }
            std::vector<RecordEntry> table;
            for (int k = 0; k < count; ++k)
                table.push_back(MakeRecord("Новый " + std::to_string(k), 200 + k));
            file.Rewrite(table);
        }
        QCOMPARE(QDir().entryList(QDir::Files), QStringList({RecordsFileName})); // no journal left behind

        const QByteArray after = ReadFile();
        QCOMPARE(after.size(), size);
        for (int k = 0; k < count; ++k)
            QCOMPARE(after.mid(k * RecordSize, RecordSize), Bytes(MakeRecord("Новый " + std::to_string(k), 200 + k)));
        QCOMPARE(after.mid(count * RecordSize), before.mid(count * RecordSize));
    }

    void makeRecord_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("time");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("latin, cut to 21") << "ABCDEFGHIJKLMNOPQRSTUVWXY" << 0x01020304
            << QByteArray::fromHex("154142434445464748494A4B4C4D4E4F505152535455000004030201") << "ABCDEFGHIJKLMNOPQRSTU";
        QTest::newRow("cyrillic, cut to 21 characters") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧ" << 1000
            << QByteArray::fromHex("15C0C1C2C3C4C5A8C6C7C8C9CACBCCCDCECFD0D1D2D30000E8030000") << "АБВГДЕЁЖЗИЙКЛМНОПРСТУ";
        QTest::newRow("21 characters, whole") << "Ёлка, ёж & <Щука> №1!" << 3661
            << QByteArray::fromHex("15A8EBEAE02C20B8E62026203CD9F3EAE03E20B9312100004D0E0000") << "Ёлка, ёж & <Щука> №1!";
        QTest::newRow("empty") << "" << -2
            << QByteArray::fromHex("000000000000000000000000000000000000000000000000FEFFFFFF") << "";
        QTest::newRow("Ёжик") << "Ёжик" << 0
            << QByteArray::fromHex("04A8E6E8EA0000000000000000000000000000000000000000000000") << "Ёжик";
        QTest::newRow("outside the code page") << "日本" << 59
            << QByteArray::fromHex("023F3F0000000000000000000000000000000000000000003B000000") << "??";
        QTest::newRow("emoji among others") << "a😀b€" << INT_MIN
            << QByteArray::fromHex("04613F62880000000000000000000000000000000000000000000080") << "a?b€";
    }
    void makeRecord()
    {
        QFETCH(QString, name);
        QFETCH(int, time);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, readBack);
        const RecordEntry entry = MakeRecord(name.toStdString(), time);
        QCOMPARE(Bytes(entry).toHex(' '), bytes.toHex(' '));
        QCOMPARE(Q(RecordName(entry)), readBack);
        QCOMPARE(RecordTime(entry), time);
    }

    void everyByteReadsBackAsItself()
    {
        for (int b = 0; b < 256; ++b) {
            RecordEntry entry{};
            entry.NameLength = 1;
            entry.NameChars[0] = char(b);
            const String name = RecordName(entry);
            if (b == 0x98) { // the one byte Windows-1251 leaves undefined
                QCOMPARE(Q(name), QString(QChar(0xFFFD)));
                continue;
            }
            const RecordEntry back = MakeRecord(name, 0);
            QVERIFY2(back.NameLength == 1 && uint8_t(back.NameChars[0]) == b, qPrintable(QString::number(b, 16)));
        }
    }

    void oversizedLengthReadsTwentyOne()
    {
        RecordEntry entry;
        entry.NameLength = 200;
        std::fill(std::begin(entry.NameChars), std::end(entry.NameChars), 'x');
        entry.Filler[0] = entry.Filler[1] = 'y';
        entry.Time = 0x7A7A7A7A;
        QCOMPARE(Q(RecordName(entry)), QString(21, 'x'));
    }

    void fileExists()
    {
        QVERIFY(!FileExists(RecordsFileName));
        QVERIFY(QDir().mkdir(RecordsFileName));
        QVERIFY(!FileExists(RecordsFileName));
        QVERIFY(QDir().rmdir(RecordsFileName));
        WriteFile("x");
        QVERIFY(FileExists(RecordsFileName));
    }

    void openFailures_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("message");
        const QString open = "Cannot open file vurma.rek";
        QTest::newRow("missing, read") << false << int(fmOpenRead) << open;
        QTest::newRow("missing, write") << false << int(fmOpenWrite) << open;
        QTest::newRow("missing, read-write exclusive") << false << int(fmOpenReadWrite | fmShareExclusive) << open;
        QTest::newRow("folder, read") << true << int(fmOpenRead) << open;
        QTest::newRow("folder, read exclusive") << true << int(fmOpenRead | fmShareExclusive) << open;
        QTest::newRow("folder, create") << true << int(fmCreate) << "Cannot create file vurma.rek";
    }
    void openFailures()
    {
        QFETCH(bool, folder);
        QFETCH(int, mode);
        QFETCH(QString, message);
        if (folder)
            QVERIFY(QDir().mkdir(RecordsFileName));
        const auto open = [&] { TFileStream file(RecordsFileName, uint16_t(mode)); };
        QCOMPARE(mode == fmCreate ? Raised<EFCreateError>(open) : Raised<EFOpenError>(open), message);
        QCOMPARE(QFileInfo::exists(RecordsFileName), folder); // nothing was created
    }

    void createMakesAnEmptyFile()
    {
        { TFileStream file(RecordsFileName, fmCreate | fmShareExclusive); }
        QVERIFY(FileExists(RecordsFileName));
        WriteFile("old contents");
        {
            TFileStream file(RecordsFileName, fmCreate);
            QCOMPARE(file.Size(), 0);
            file.WriteBuffer("new", 3);
        }
        QCOMPARE(ReadFile(), "new");
    }

    void readWriteSeek()
    {
        {
            TFileStream file(RecordsFileName, fmCreate);
            QCOMPARE(file.Write("abcde", 5), 5);
            QCOMPARE(file.Size(), 5);
            QCOMPARE(file.Seek(-2, soFromEnd), 3);
            QCOMPARE(file.Seek(-1, soFromCurrent), 2);
            char buffer[10] = {};
            QCOMPARE(file.Read(buffer, 10), 3); // short at the end of the file
            QCOMPARE(QByteArray(buffer), "cde");
            QCOMPARE(file.Read(buffer, 10), 0);
            QCOMPARE(file.Seek(1, soFromBeginning), 1);
        }
        TFileStream writeOnly(RecordsFileName, fmOpenWrite);
        char buffer[4];
        QCOMPARE(writeOnly.Read(buffer, 4), 0); // the failed read is reported as nothing read
        QCOMPARE(writeOnly.Write("XY", 2), 2);
        QCOMPARE(ReadFile(), "XYcde");
    }

    void readOnlyFolderAndFile()
    {
        QVERIFY(chmod(".", 0555) == 0);
        const int folder = InChild([] {
            const QString m = Raised<EFCreateError>([] { TFileStream file(RecordsFileName, fmCreate); });
            return m == "Cannot create file vurma.rek" ? 0 : 1;
        }, true);
        QCOMPARE(folder, 0);
        QVERIFY(!QFileInfo::exists(RecordsFileName));

        QVERIFY(chmod(".", 0755) == 0);
        WriteFile("keep");
        QVERIFY(chmod(RecordsFileName, 0444) == 0);
        const int file = InChild([] {
            if (Raised<Exception>([] { TFileStream f(RecordsFileName, fmOpenRead | fmShareExclusive); }) != "(nothing raised)")
                return 1;
            if (Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenReadWrite); }) != "Cannot open file vurma.rek")
                return 2;
            if (Raised<EFCreateError>([] { TFileStream f(RecordsFileName, fmCreate | fmShareExclusive); })
                != "Cannot create file vurma.rek")
                return 3;
            return 0;
        }, true);
        QCOMPARE(file, 0);
        QCOMPARE(ReadFile(), "keep");
    }

    void exclusiveLock()
    {
        const QByteArray records = Bytes(MakeRecord("Ёжик", 42));
        WriteFile(records);
        LockHolder other;
        QVERIFY(other.Holding());
        QCOMPARE(Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenReadWrite | fmShareExclusive); }),
            "Cannot open file vurma.rek");
        QCOMPARE(Raised<EFCreateError>([] { TFileStream f(RecordsFileName, fmCreate | fmShareExclusive); }),
            "Cannot create file vurma.rek");
        QCOMPARE(ReadFile(), records); // the failed create emptied nothing

        other.Release();
        TFileStream mine(RecordsFileName, fmOpenReadWrite | fmShareExclusive);
        // A second exclusive open in this same process is refused as well.
        QCOMPARE(Raised<EFOpenError>([] { TFileStream f(RecordsFileName, fmOpenRead | fmShareExclusive); }),
            "Cannot open file vurma.rek");
    }

    // Two processes at once. Every exclusive open keeps out every other; on a file that
    // both may only read (as on NFS, where an exclusive lock needs a file open for writing)
    // readers share it, and a writer is still kept out.
    void lockMatrix_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("readOnlyFile");
        QTest::addColumn<bool>("granted");
        const int reader = fmOpenRead | fmShareExclusive;
        const int writer = fmOpenReadWrite | fmShareExclusive;
        QTest::newRow("reader, then writer") << reader << writer << false << false;
        QTest::newRow("writer, then reader") << writer << reader << false << false;
        QTest::newRow("writer, then writer") << writer << writer << false << false;
        QTest::newRow("reader, then reader") << reader << reader << false << false;
        QTest::newRow("read-only file: reader, then reader") << reader << reader << true << true;
        QTest::newRow("read-only file: reader, then writer") << reader << writer << true << false;
        QTest::newRow("unlocked reader, then reader") << int(fmOpenRead) << reader << false << true;
    }
    void lockMatrix()
    {
        QFETCH(int, held);
        QFETCH(int, wanted);
        QFETCH(bool, readOnlyFile);
        QFETCH(bool, granted);
        WriteFile(Times({10}));
        if (readOnlyFile) {
            QVERIFY(chmod(".", 0755) == 0 && chmod(RecordsFileName, 0444) == 0);
        }
        LockHolder other(uint16_t(held), readOnlyFile);
        QVERIFY(other.Holding());
        // Root may write the read-only file: it plays the writer that a reader must keep out.
        const bool asNobody = readOnlyFile && (wanted & 0x0003) == fmOpenRead;
        const int result = InChild(
            [wanted] {
                const QString error = Raised<EFOpenError>([wanted] { TFileStream file(RecordsFileName, uint16_t(wanted)); });
                return error == "(nothing raised)" ? 0 : error == "Cannot open file vurma.rek" ? 1 : 2;
            },
            asNobody);
        QCOMPARE(result, granted ? 0 : 1);
        other.Release();
        QCOMPARE(InChild([wanted] { TFileStream file(RecordsFileName, uint16_t(wanted)); return 0; }, asNobody), 0);
    }

    void shortWriteRaises()
    {
        const int result = InChild([] {
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{40, 40}; // room for one record and 12 bytes of the next
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
                return 1;
            TFileStream file(RecordsFileName, fmCreate);
            const RecordEntry entry = MakeRecord("Ёжик", 1);
            file.WriteBuffer(&entry, RecordSize);
            if (file.Write(&entry, RecordSize) != 12 || file.Write(&entry, RecordSize) != 0)
                return 2;
            file.Seek(RecordSize, soFromBeginning);
            if (Raised<EWriteError>([&] { file.WriteBuffer(&entry, RecordSize); }) != "Stream write error")
                return 3;
            return 0;
        });
        QCOMPARE(result, 0);
        QCOMPARE(ReadFile().size(), 40);
    }

    void formatRecordTime_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "  0 с.";
        QTest::newRow("59") << 59 << "  59 с.";
        QTest::newRow("60") << 60 << " 1 мин. 0 с.";
        QTest::newRow("75") << 75 << " 1 мин. 15 с.";
        QTest::newRow("3600") << 3600 << "1 ч.  0 с.";
        QTest::newRow("3661") << 3661 << "1 ч. 1 мин. 1 с.";
        QTest::newRow("100 hours") << 360000 + 59 * 60 + 59 << "100 ч. 59 мин. 59 с.";
    }
    void formatRecordTime()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(Q(FormatRecordTime(seconds)), text);
    }

    void timePhrase_data()
    {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<QString>("text");
        const auto row = [](int h, int m, int s, const char* text) {
            QTest::addRow("%d:%d:%d", h, m, s) << h << m << s << QString::fromUtf8(text);
        };
        row(1, 1, 1, "Вы уложились за 1 час 1 минуту 1 секунду");
        row(2, 22, 11, "Вы уложились за 2 часа 22 минуты 11 секунд");
        row(5, 0, 21, "Вы уложились за 5 часов  21 секунду");
        row(11, 11, 11, "Вы уложились за 11 часов 11 минут 11 секунд");
        row(22, 3, 44, "Вы уложились за 22 часа 3 минуты 44 секунды");
        row(0, 1, 1, "Вы уложились за  1 минуту 1 секунду");
        row(0, 0, 5, "Вы уложились за   5 секунд");
        row(21, 0, 0, "Вы уложились за 21 час  ");
        row(0, 0, 0, "Вы уложились за   ");
        // Endings at their edges.
        row(4, 0, 0, "Вы уложились за 4 часа  ");
        row(20, 0, 0, "Вы уложились за 20 часов  ");
        row(25, 0, 0, "Вы уложились за 25 часов  ");
        row(30, 0, 0, "Вы уложились за 30 часов  ");
        row(31, 0, 0, "Вы уложились за 31 час  ");
        row(111, 0, 0, "Вы уложились за 111 час  ");
        row(112, 0, 0, "Вы уложились за 112 часа  ");
        row(0, 4, 0, "Вы уложились за  4 минуты ");
        row(0, 5, 0, "Вы уложились за  5 минут ");
        row(0, 12, 0, "Вы уложились за  12 минут ");
        row(0, 14, 0, "Вы уложились за  14 минут ");
        row(0, 20, 0, "Вы уложились за  20 минут ");
        row(0, 21, 0, "Вы уложились за  21 минуту ");
        row(0, 59, 0, "Вы уложились за  59 минут ");
        row(0, 0, 2, "Вы уложились за   2 секунды");
        row(0, 0, 11, "Вы уложились за   11 секунд");
        row(0, 0, 13, "Вы уложились за   13 секунд");
        row(0, 0, 31, "Вы уложились за   31 секунду");
        row(0, 0, 52, "Вы уложились за   52 секунды");
    }
    void timePhrase()
    {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(QString, text);
        QCOMPARE(Q(TimePhrase(3600 * h + 60 * m + s)), text);
    }
};

QTEST_APPLESS_MAIN(TestRecords)
#include "test_records.moc"
