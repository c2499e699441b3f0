// SPDX-License-Identifier: MIT
// Feeds arbitrary bytes to the game as its records file and arbitrary Unicode as a player's
// name: the records table the menu opens, the end-of-game check whether a time makes the
// table, and then the name entry itself, with failures to open or to write the file thrown
// in. After each input the file must hold the old table or the new one, and the stored name
// must be what the name box showed.
//
// An input is a header, the name and the file:
//   byte 0     bit 0: a records file is there; bits 1-2: the failure: 0 none, 1 another
//              open holds the file, 2 the k-th write, flush or truncation fails, 3 the disk
//              takes no more than 4·k bytes of any file
//   byte 1     k
//   bytes 2-5  the time, little-endian, its sign bit dropped
//   byte 6     the name's length n in UTF-16 units, which follow it as 2·n bytes
//   the rest   the records file
// Each input runs in a private directory, so the fuzzer's own relative paths are left alone;
// a sanitizer report leaves its crash file there unless -artifact_prefix is absolute.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "ui/vurma1.h"

#include <QByteArray>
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

QByteArray ReadAll()
{
    QByteArray bytes;
    const int fd = open(RecordsFileName, O_RDONLY);
    if (fd < 0)
        return bytes;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, n);
    close(fd);
    return bytes;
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
    static TApplication application(argc, argv);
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
    const bool fileThere = data[0] & 1;
    const int fault = data[0] >> 1 & 3;
    const int k = data[1];
    const int32_t time = LittleEndian32(data + 2) & INT32_MAX;
    const size_t nameUnits = data[6];
    QString typed(qsizetype(nameUnits), u' ');
    for (size_t i = 0; i < nameUnits; ++i)
        typed[qsizetype(i)] = QChar(char16_t(data[7 + 2 * i] | data[8 + 2 * i] << 8));
    const uint8_t* file = data + 7 + 2 * nameUnits;
    const size_t fileSize = size - 7 - 2 * nameUnits;
    const QByteArray before = fileThere ? QByteArray(reinterpret_cast<const char*>(file), qsizetype(fileSize)) : QByteArray();

    // The game keeps its records file in the working directory.
    Check(chdir(workDir) == 0);
    ClearWorkDir();
    boxes.clear();
    if (fileThere) {
        const int fd = open(RecordsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        Check(fd >= 0 && write(fd, file, fileSize) == ssize_t(fileSize) && close(fd) == 0);
        CheckReaders(file, fileSize);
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
    // No journal is left, and at most an empty file of the name the new file is made under.
    struct stat st;
    Check(access("vurma.rek.journal", F_OK) != 0);
    Check(stat("vurma.rek.new", &st) != 0 || st.st_size == 0);
    Check(fchdir(homeDir) == 0);
    return 0;
}
