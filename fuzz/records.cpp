// Feeds arbitrary bytes to the game as its records file: the records table the menu opens,
// the end-of-game check whether a time makes the table, and the readers underneath.
// Each input runs in a private directory, so the fuzzer's own relative paths are left alone;
// a sanitizer report leaves its crash file there unless -artifact_prefix is absolute.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "ui/vurma1.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace {

char workDir[] = "/dev/shm/perekaten-fuzz-XXXXXX";
int homeDir = -1; // where the fuzzer was started

void Check(bool ok)
{
    if (!ok) {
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

void RemoveWorkDir()
{
    unlink((String(workDir) + "/" + RecordsFileName).c_str());
    rmdir(workDir);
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
    // The file is always there, so no box may ever be shown.
    seams::SetMessageBoxHandler([](const String&, const String&, unsigned) -> int { __builtin_trap(); });
    application.CreateForm(Form1);
    application.CreateForm(Form2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The game keeps its records file in the working directory.
    Check(chdir(workDir) == 0);
    const int fd = open(RecordsFileName, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Check(fd >= 0 && write(fd, data, size) == ssize_t(size) && close(fd) == 0);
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
        const uint8_t* record = data + (row - 1) * RecordSize;
        const size_t nameLength = std::min<size_t>(record[0], NameCapacity);
        const String name = RecordGrid->Cells(1, row);
        Check(RecordGrid->Cells(0, row) == "  " + std::to_string(row));
        Check(name == Utf8FromAnsi(std::string(reinterpret_cast<const char*>(record + 1), nameLength)));
        Check(ValidUtf8(name) && Characters(name) == nameLength);
        Check(RecordGrid->Cells(2, row) == FormatRecordTime(LittleEndian32(record + 24)));
    }

    // The reader on its own.
    {
        RecordsFile file(fmOpenRead);
        Check(file.Count() == count);
        for (int k = 0; k < count; ++k) {
            const RecordEntry entry = file.Read(k);
            Check(entry.NameLength <= NameCapacity && Characters(RecordName(entry)) == entry.NameLength);
            Check(RecordTime(entry) == LittleEndian32(data + k * RecordSize + 24));
        }
    }

    // The end of a game: the name prompt opens when the table has room or the time beats
    // its last entry. The input's last byte puts the time just below, at or just above it.
    const int64_t lastTime = count ? LittleEndian32(data + (count - 1) * RecordSize + 24) : 0;
    const int64_t time = std::clamp<int64_t>(lastTime + (size ? data[size - 1] % 3 : 0) - 1, INT32_MIN, INT32_MAX);
    Form1->Timer1->SetTag(int32_t(time));
    Form1->EndGame();
    Check(NameEdit->Visible() == (count < MaxRecords || time < lastTime));
    Check(fchdir(homeDir) == 0);
    return 0;
}
