// The end of a solved game: does the time make the table, and the name entry if it does.

#include "records/recordfile.h"
#include "records/timetext.h"
#include "ui/vurma1.h"

#include <vector>

void TForm1::EndGame()
{
    Timer1->SetEnabled(false); // the count keeps the game's time
    BitBtn1->SetEnabled(false);
    BitBtn2->SetEnabled(false);
    BitBtn3->SetEnabled(false);
    BitBtn4->SetEnabled(false);
    Image1->SetTag(0);

    if (!FileExists(RecordsFileName)) {
        VvImya();
        return;
    }
    int count;
    int32_t lastTime = 0;
    {
        TFileStream file(RecordsFileName, fmOpenRead | fmShareExclusive);
        count = RecordCount(file);
        if (count >= 1)
            lastTime = RecordTime(ReadRecord(file, count - 1));
    }
    // An equal time does not push out the one already in the table.
    if (count < MaxRecords || Timer1->Tag() < lastTime)
        VvImya();
}

void TForm1::VvImya()
{
    Form2->Hide();
    Form2->ProgramIcon->Hide();
    TitleLabel->Show();
    SymbolLabel->Hide();
    LineLabel->Show();
    PanelBevel->Hide();
    PanelImage->Hide();
    TextLabel->Hide();
    NameEdit->Show();
    RecordGrid->Hide();

    Form2->SetCaption("Браво!");
    Form2->SetClientWidth(364);
    Form2->SetClientHeight(104);
    Form2->SetColor(clBtnFace);

    PanelButton->SetParent(Form2);
    PanelButton->SetWidth(113);
    PanelButton->SetHeight(25);
    PanelButton->SetTop(72);
    PanelButton->SetLeft(125);

    TitleLabel->SetParent(Form2);
    TitleLabel->Font()->SetSize(10);
    TitleLabel->Font()->SetColor(clBlack);
    TitleLabel->Font()->SetStyle(0);
    TitleLabel->SetCaption("Введите своё имя");
    TitleLabel->SetBounds(13, 42, 120, 20);

    NameEdit->SetParent(Form2);
    NameEdit->Font()->SetSize(11);
    NameEdit->SetText("");
    NameEdit->SetBounds(145, 38, 194, 21);

    PanelButton->SetCaption("OK");

    LineLabel->SetParent(Form2);
    LineLabel->Font()->SetSize(10);
    LineLabel->Font()->SetStyle(0);
    LineLabel->SetBounds(13, 11, 330, 20);
    LineLabel->SetCaption(TimePhrase(Timer1->Tag()));

    Form2->Show();
    NameEdit->SetFocus();
}

namespace {
// Rewrites the table from the start. A table one record longer than the file first makes
// room for its last record, so a full disk fails before any stored record is touched.
void RewriteTable(TFileStream& file, const std::vector<RecordEntry>& table)
{
    const int64_t oldSize = file.Size();
    const int64_t newSize = int64_t(table.size()) * RecordSize;
    if (newSize > oldSize) {
        file.Seek(newSize - RecordSize, soFromBeginning);
        try {
            WriteRecord(file, table.back());
        } catch (const EWriteError&) {
            file.SetSize(oldSize);
            throw;
        }
    }
    file.Seek(0, soFromBeginning);
    for (const RecordEntry& entry : table)
        WriteRecord(file, entry);
}
} // namespace

void TForm1::F2Close(TObject* Sender)
{
    if (!NameEdit->Visible()) {
        Form2->Close();
        return;
    }

    const RecordEntry newEntry = MakeRecord(NameEdit->Text(), Timer1->Tag());
    if (FileExists(RecordsFileName)) {
        TFileStream file(RecordsFileName, fmOpenReadWrite | fmShareExclusive);
        std::vector<RecordEntry> table;
        bool placed = false;
        const int count = RecordCount(file);
        for (int k = 0; k < count; ++k) {
            const RecordEntry stored = ReadRecord(file, k);
            // Behind every stored entry with the same time.
            if (!placed && Timer1->Tag() < RecordTime(stored)) {
                table.push_back(newEntry);
                placed = true;
            }
            table.push_back(stored);
        }
        if (!placed)
            table.push_back(newEntry);
        if (table.size() > MaxRecords)
            table.resize(MaxRecords);
        RewriteTable(file, table);
    } else {
        TFileStream file(RecordsFileName, fmCreate | fmShareExclusive);
        file.Seek(0, soFromBeginning);
        try {
            WriteRecord(file, newEntry);
        } catch (const EWriteError&) {
            DeleteFile(RecordsFileName); // an empty file would read as an empty table
            throw;
        }
    }
    N4Click(Sender);
}
