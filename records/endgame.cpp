// SPDX-License-Identifier: MIT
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
        RecordsFile file(fmOpenRead);
        count = file.Count();
        if (count >= 1)
            lastTime = RecordTime(file.Read(count - 1));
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
    // The time the prompt states is the one stored, whatever the clock does meanwhile.
    NameEdit->SetTag(Timer1->Tag());

    Form2->Show();
    NameEdit->SetFocus();
}

void TForm1::F2Close(TObject*)
{
    if (!NameEdit->Visible()) {
        Form2->Close();
        return;
    }

    const int32_t time = NameEdit->Tag();
    const RecordEntry newEntry = MakeRecord(NameEdit->Text(), time);
    std::vector<RecordEntry> table{newEntry};
    // A file that another copy has made since the test is kept: the entry goes into it.
    if (FileExists(RecordsFileName) || !CreateRecordsFile(newEntry)) {
        RecordsFile file(fmOpenReadWrite);
        table.clear();
        bool placed = false;
        for (int k = 0; k < file.Count(); ++k) {
            const RecordEntry stored = file.Read(k);
            // Behind every stored entry with the same time.
            if (!placed && time < RecordTime(stored)) {
                table.push_back(newEntry);
                placed = true;
            }
            table.push_back(stored);
        }
        if (!placed)
            table.push_back(newEntry);
        if (table.size() > MaxRecords)
            table.resize(MaxRecords);
        file.Rewrite(table);
    }
    // The table as stored, without opening the file again, which another copy may hold
    // by now.
    Form2->Hide();
    ShowRecords(table);
}
