// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the game as its records file, and as the journal a rewrite cut
// short leaves beside it, and arbitrary Unicode as a player's name: the records table the
// menu opens, the end-of-game check whether a time makes the table, and then the name entry
// itself, with failures to open or to write the file thrown in. The first open puts the
// table right by the journal, or drops the journal, and never makes the file longer; after
// each input the file must hold the old table or the new one, and the stored name must be
// what the name box showed.
//
// An input is a header, the name, the journal and the file:
//   byte 0     bit 0: a records file is there; bits 1-2: the failure: 0 none, 1 another
//              open holds the file, 2 the k-th create, write, flush, truncation or sync
//              fails, 3 the disk takes no more than 4·k bytes of any file; bit 3: a
//              journal is there
//   byte 1     k
//   bytes 2-5  the time, little-endian, its sign bit dropped
//   byte 6     the name's length n in UTF-16 units, which follow it as 2·n bytes
//   then, with a journal, its length j in two bytes, little-endian, and j bytes: the
//              journal without its mark and its checksum, which are put around them
//   the rest   the records file
// Each input runs in a private directory, so the fuzzer's own relative paths are left alone;
// a sanitizer report leaves its crash file there unless -artifact_prefix is absolute.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "ui/vurma1.h"

#include <QByteArray>
#include <zlib.h>

#include <QLineEdit>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

char workDir[] = "/dev/shm/perekaten-fuzz-XXXXXX";
int homeDir = -1; // where the fuzzer was started
std::vector<String> boxes;

void Check(bool ok, int line = __builtin_LINE())
{
    if (!ok) {
        fprintf(stderr, "check failed at line %d\n", line);
        (void)!fchdir(homeDir); // the crash file goes with the fuzzer's other files
        __builtin_trap();
    }
}

int32_t LittleEndian32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Well-formed UTF-8 survives a round trip through QString unchanged.
bool ValidUtf8(const String& text)
{
    const QByteArray bytes = QByteArray::fromStdString(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

size_t Characters(const String& text)
{
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

const char* const WorkFiles[] = {"vurma.rek", "vurma.rek.journal", "vurma.rek.new"};

void ClearWorkDir()
{
    for (const char* name : WorkFiles)
        unlink(name);
}

void RemoveWorkDir()
{
    for (const char* name : WorkFiles)
        unlink((String(workDir) + "/" + name).c_str());
    rmdir(workDir);
}

QByteArray ReadAll(const char* name = RecordsFileName)
{
    QByteArray bytes;
    const int fd = open(name, O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    close(fd);
    return bytes;
}

void WriteAll(const char* name, const QByteArray& bytes)
{
    const int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Check(fd >= 0 && write(fd, bytes.data(), size_t(bytes.size())) == ssize_t(bytes.size()) && close(fd) == 0);
}

// The journal around its body: the mark before it, its CRC-32 after.
QByteArray Journal(const uint8_t* body, size_t size)
{
    QByteArray journal = QByteArray("PKJ2") + QByteArray(reinterpret_cast<const char*>(body), qsizetype(size));
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(journal.data()), uInt(journal.size())));
    for (int i = 0; i < 4; ++i)
        journal += char(crc >> (8 * i) & 0xFF);
    return journal;
}

// The table read by an open that only reads, which leaves both files alone.
QByteArray TableRead()
{
    RecordsFile file(fmOpenRead);
    QByteArray table;
    for (int k = 0; k < file.Count(); ++k) {
        const RecordEntry entry = file.Read(k);
        table.append(reinterpret_cast<const char*>(&entry), RecordSize);
    }
    return table;
}

// The table and the end of a game on the stored file, as before any entry.
void CheckReaders(const uint8_t* file, size_t size)
{
    const int count = int(std::min<size_t>(size / RecordSize, MaxRecords));

    // The table: one row per whole record, the rest blank.
    Form1->N4Click(nullptr);
    Application->ProcessMessages(); // paints the grid with whatever names came in
    Check(RecordGrid->RowCount() == MaxRecords + 1);
    for (int row = 1; row < RecordGrid->RowCount(); ++row) {
        if (row > count) {
            for (int col = 0; col < RecordGrid->ColCount(); ++col)
                Check(RecordGrid->Cells(col, row).empty());
            continue;
        }
        const uint8_t* record = file + (row - 1) * RecordSize;
        const size_t nameLength = std::min<size_t>(record[0], NameCapacity);
        const String name = RecordGrid->Cells(1, row);
        Check(RecordGrid->Cells(0, row) == "  " + std::to_string(row));
        Check(name == Utf8FromAnsi(std::string(reinterpret_cast<const char*>(record + 1), nameLength)));
        Check(ValidUtf8(name) && Characters(name) == nameLength);
        Check(RecordGrid->Cells(2, row) == FormatRecordTime(LittleEndian32(record + 24)));
    }

    // The end of a game: the name prompt opens when the table has room or the time beats
    // its last entry. The file's last byte puts the time just below, at or just above it.
    const int64_t lastTime = count ? LittleEndian32(file + (count - 1) * RecordSize + 24) : 0;
    const int64_t time = std::clamp<int64_t>(lastTime + (size ? file[size - 1] % 3 : 0) - 1, INT32_MIN, INT32_MAX);
    Form1->Timer1->SetTag(int32_t(time));
    Form1->EndGame();
    Check(NameEdit->Visible() == (count < MaxRecords || time < lastTime));
}

// The file as the entry leaves it: the old records with the new one in its place, at most
// ten, written over the start of the old bytes.
QByteArray Entered(const QByteArray& before, const RecordEntry& entry)
{
    const int32_t time = RecordTime(entry);
    QByteArray table;
    bool placed = false;
    const int count = std::min<int>(int(before.size()) / RecordSize, MaxRecords);
    for (int k = 0; k < count; ++k) {
        const QByteArray record = before.mid(k * RecordSize, RecordSize);
        if (!placed && time < LittleEndian32(reinterpret_cast<const uint8_t*>(record.data()) + 24)) {
            table.append(reinterpret_cast<const char*>(&entry), RecordSize);
            placed = true;
        }
        table += record;
    }
    if (!placed)
        table.append(reinterpret_cast<const char*>(&entry), RecordSize);
    table.truncate(MaxRecords * RecordSize);
    // A damaged length byte is written back as it was read.
    for (int at = 0; at < table.size(); at += RecordSize)
        table[at] = char(std::min<uint8_t>(uint8_t(table[at]), NameCapacity));
    return table + before.mid(table.size());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform warns on every raise of a window; only errors are worth a line.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            fprintf(stderr, "%s\n", qPrintable(text));
    });
    homeDir = open(".", O_RDONLY | O_DIRECTORY);
    Check(homeDir >= 0 && mkdtemp(workDir) != nullptr);
    atexit(RemoveWorkDir);

    static int argc = 1;
    static char name[] = "fuzz-records";
    static char* argv[] = {name, nullptr};
    // Kept to the end of the process: destroyed among the exit handlers, its windows would go
    // after Qt's per-thread data, which a window's menu bar needs as it leaves the window.
    static TApplication& application = *new TApplication(argc, argv);
    application.Initialize();
    application.SetTitle("Перекатень");
    seams::SetMessageBoxHandler([](const String& text, const String&, unsigned) {
        boxes.push_back(text);
        return IDOK;
    });
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7 || size < 7 + 2 * size_t(data[6]))
        return 0;
    const bool journalThere = data[0] & 8;
    const size_t journalAt = 7 + 2 * size_t(data[6]);
    const size_t journalSize = journalThere && size >= journalAt + 2 ? data[journalAt] | data[journalAt + 1] << 8 : 0;
    if (journalThere && size < journalAt + 2 + journalSize)
        return 0;
    const bool fileThere = data[0] & 1;
    const int fault = data[0] >> 1 & 3;
    const int k = data[1];
    const int32_t time = LittleEndian32(data + 2) & INT32_MAX;
    const size_t nameUnits = data[6];
    QString typed(qsizetype(nameUnits), u' ');
    for (size_t i = 0; i < nameUnits; ++i)
        typed[qsizetype(i)] = QChar(char16_t(data[7 + 2 * i] | data[8 + 2 * i] << 8));
    const size_t fileAt = journalThere ? journalAt + 2 + journalSize : journalAt;
    const QByteArray stored(reinterpret_cast<const char*>(data + fileAt), qsizetype(size - fileAt));
    QByteArray before = fileThere ? stored : QByteArray();

    // The game keeps its records file in the working directory.
    Check(chdir(workDir) == 0);
    ClearWorkDir();
    boxes.clear();
    if (fileThere)
        WriteAll(RecordsFileName, stored);
    if (journalThere) {
        const QByteArray journal = Journal(data + journalAt + 2, journalSize);
        WriteAll("vurma.rek.journal", journal);
        if (fileThere) {
            // The first open that may write leaves the table that an open that only reads
            // sees, no longer than the file was, its bytes past the first ten records as they
            // were; and no journal.
            const QByteArray seen = TableRead();
            Check(ReadAll() == stored && ReadAll("vurma.rek.journal") == journal);
            { RecordsFile file(fmOpenReadWrite); }
            before = ReadAll();
            Check(before.size() <= stored.size() && before.mid(MaxRecords * RecordSize) == stored.mid(MaxRecords * RecordSize));
            Check(TableRead() == seen);
            Check(access("vurma.rek.journal", F_OK) != 0);
        }
    }
    if (fileThere) {
        CheckReaders(reinterpret_cast<const uint8_t*>(before.constData()), size_t(before.size()));
        Check(boxes.empty());
    }

    // The prompt, and the name put into its box as a paste or a keyboard would.
    Form1->Timer1->SetTag(time);
    Form1->VvImya();
    static_cast<QLineEdit*>(NameEdit->Handle())->insert(typed);
    const String shown = NameEdit->Text();
    const QString shownText = QString::fromStdString(shown);
    Check(ValidUtf8(shown) && Characters(shown) <= NameCapacity);
    Check(shownText == shownText.normalized(QString::NormalizationForm_C));
    for (char32_t c : shownText.toUcs4())
        Check(AnsiPrintable(c));

    // The press, with the failure asked for.
    {
        std::unique_ptr<TFileStream> other;
        int steps = 0;
        if (fault == 1 && fileThere)
            other = std::make_unique<TFileStream>(RecordsFileName, fmOpenRead | fmShareExclusive);
        if (fault == 2)
            seams::SetFileStepHook([&](const char* step, const String&) { return String(step) == "exists" || ++steps != k; });
        rlimit unlimited;
        Check(getrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        // A write past the limit fails instead of raising the signal (libFuzzer's handler
        // for it, set after start-up, comes back afterwards).
        const auto fileSizeSignal = signal(SIGXFSZ, SIG_IGN);
        if (fault == 3) {
            const rlimit limit{rlim_t(4 * k), unlimited.rlim_max};
            Check(setrlimit(RLIMIT_FSIZE, &limit) == 0);
        }
        Application->Dispatch([] { Form1->F2Close(PanelButton); });
        seams::SetFileStepHook(nullptr);
        Check(setrlimit(RLIMIT_FSIZE, &unlimited) == 0);
        signal(SIGXFSZ, fileSizeSignal);
    }

    if (!boxes.empty()) {
        // Refused: the prompt stays, and the next open finds the old table.
        Check(boxes.size() == 1 && NameEdit->Visible() && Form2->Caption() == "Браво!");
        if (FileExists(RecordsFileName)) {
            RecordsFile recovered(fmOpenReadWrite);
        }
        Check(FileExists(RecordsFileName) == fileThere && ReadAll() == before);
    } else {
        // Stored: the table shows, the file holds the new table, the name as the box showed it.
        Check(!NameEdit->Visible() && Form2->Caption() == "Таблица рекордов");
        const RecordEntry entry = MakeRecord(shown, time);
        Check(Utf8FromAnsi(std::string(entry.NameChars, entry.NameLength)) == shown);
        Check(ReadAll() == Entered(before, entry));
    }
    // No journal is left beside a table, and no file of the name the new file is made under.
    Check(access("vurma.rek.journal", F_OK) != 0 || !FileExists(RecordsFileName));
    Check(access("vurma.rek.new", F_OK) != 0);
    Check(fchdir(homeDir) == 0);
    return 0;
}
