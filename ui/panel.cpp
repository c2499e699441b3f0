// SPDX-License-Identifier: MIT
// The panel window's shared controls and its information screens.

#include "records/recordfile.h"
#include "ui/vurma1.h"

// Builds one pool of controls and rearranges it on the single panel window, Form2, to make the
// help, Tolvirex and about screens. CreatePanelPool has to run before any of the click handlers,
// which use these pointers without a check. A handler hides leftovers of other screens, gives the
// controls it needs a parent, a caption and a place, and shows Form2. Since the controls are
// shared, a property set by one screen lasts until another overwrites it, so a screen must set
// whatever it depends on.
TImage* PanelImage;
TButton* PanelButton;
TBevel* PanelBevel;
TLabel* TextLabel;
TLabel* TitleLabel;
TLabel* SymbolLabel;
TLabel* LineLabel;
TStringGrid* RecordGrid;
TEdit* NameEdit;

namespace {
// With automatic sizing off and wrapping on, a label keeps the box a screen gives it and breaks
// its caption to that width. Text too long for the box is cut off instead of pushing into the
// controls below.
TLabel* NewPanelLabel(TForm1& form)
{
    auto* label = new TLabel(&form);
    label->SetAutoSize(false);
    label->SetWordWrap(true);
    return label;
}
} // namespace

// None has a parent yet: each shows once a screen places it on the panel.
void CreatePanelPool(TForm1& form)
{
    PanelImage = new TImage(&form);
    PanelImage->Picture()->Assign(form.Image7->Picture());
    // The picture is scaled to the control, which is 80 by 50 on the help screen and 160 by 50 on
    // the Tolvirex one.
    PanelImage->SetStretch(true);

    PanelButton = new TButton(&form);
    PanelButton->SetCaption("OK");
    // One handler serves every screen; they change only the button's caption. The lambda holds the
    // form by reference, so the form must outlive the button.
    PanelButton->OnClick = [&form](TObject* sender) { form.F2Close(sender); };

    PanelBevel = new TBevel(&form);
    PanelBevel->SetStyle(bsLowered);
    PanelBevel->SetShape(bsFrame);

    TextLabel = NewPanelLabel(form);
    // Lets the panel colour show behind the text, as that is white for help and clBtnFace for the
    // other screens.
    TextLabel->SetTransparent(true);
    TextLabel->Font()->SetName("Arial");

    TitleLabel = NewPanelLabel(form);

    SymbolLabel = NewPanelLabel(form);
    SymbolLabel->Font()->SetName("Symbol");

    LineLabel = NewPanelLabel(form);

    RecordGrid = new TStringGrid(&form);
    RecordGrid->SetCtl3D(false);
    // Row 0 is the fixed heading row, which leaves ten rows, 1 to 10, for entries.
    RecordGrid->SetRowCount(11);
    RecordGrid->SetColCount(3);
    RecordGrid->SetFixedCols(0);
    RecordGrid->SetFixedRows(1);
    RecordGrid->SetCells(0, 0, "Место");
    RecordGrid->SetCells(1, 0, "Имя");
    RecordGrid->SetCells(2, 0, "Время");

    NameEdit = new TEdit(&form);
    NameEdit->SetAutoSize(false);
    // The box holds no more than the file stores, so the name shown is the name kept.
    NameEdit->SetMaxLength(NameCapacity);
    // On the name prompt the title is the box's label: a screen reader names the box by it.
    TitleLabel->SetFocusControl(NameEdit);
}

namespace {
// Two lines; the runs of blanks and the hyphenated word pieces are part of the text.
const char* const HelpText =
    "   Цель игры - расставить в кольцах шарики одинакового  цвета  рядом  друг  с  другом. "
    "На рисунке-образце  в левом  верхнем углу показано  где должны располагаться шари- ки "
    "соответствующего цвета.  Перестановка шариков осуществляется поворотами всей цепочки "
    "шариков, расставленных по окруж- ности.  Поворот  делается нажатием кнопки. Под  каждым  "
    "кольцом  по  две кнопки,  на которых  указано  направление   вращения шариков в "
    "соответствующем кольце.\n"
    "   Удачного досуга!";

// The line breaks are placed by hand, so the label must be wide enough for the longest line. If
// wrapping added more lines, the text could outgrow its height of 75.
const char* const NoteText =
    "        Проект Tolvirex - это набор логических игр\n"
    "и головоломок,  как  известных,  так  и  не  очень,\n"
    "реализованных  в виде  компьютерных программ.\n"
    "Данная программа - одна из них.              ";

const char* const CreditLine = "Кравцов А.В.     г.Томск";
} // namespace

// Each screen hides what it does not use, lays out what it does, and then shows the panel.
// The title's font colour is left as the last screen set it.
void TForm1::N6Click(TObject*)
{
    // The window is hidden first, so the resizing and moving below are not seen; it comes back
    // once the layout is complete.
    Form2->Hide();
    Form2->ProgramIcon->Hide();
    SymbolLabel->Hide();
    LineLabel->Hide();
    PanelBevel->Hide();
    RecordGrid->Hide();
    NameEdit->Hide();

    Form2->SetCaption("Помощь");
    Form2->SetClientWidth(295);
    Form2->SetClientHeight(320);

    PanelImage->SetParent(Form2);
    // Assigned on each visit because the Tolvirex screen puts Image2's picture into the same
    // control.
    PanelImage->Picture()->Assign(Image7->Picture());
    PanelImage->SetWidth(80);
    PanelImage->SetHeight(50);
    PanelImage->SetLeft(16);
    PanelImage->SetTop(10);
    PanelImage->Show();

    TitleLabel->SetParent(Form2);
    TitleLabel->SetCaption("Перекатень");
    TitleLabel->Font()->SetSize(14);
    // Style 0 clears the bold that the about screen leaves on this label.
    TitleLabel->Font()->SetStyle(0);
    TitleLabel->SetWidth(180);
    TitleLabel->SetHeight(30);
    TitleLabel->SetLeft(105);
    TitleLabel->SetTop(25);
    TitleLabel->Show();

    // The button keeps the font size the last screen gave it.
    PanelButton->SetParent(Form2);
    PanelButton->SetWidth(120);
    PanelButton->SetHeight(25);
    PanelButton->SetTop(278);
    // Centres the button: (295 - 120) / 2 is 87.5, taken as 88.
    PanelButton->SetLeft(88);
    PanelButton->SetCaption("Закрыть");
    PanelButton->Show();

    TextLabel->SetParent(Form2);
    TextLabel->SetCaption(HelpText);
    TextLabel->Font()->SetSize(10);
    TextLabel->SetWidth(270);
    TextLabel->SetHeight(200);
    TextLabel->SetLeft(12);
    TextLabel->SetTop(68);
    TextLabel->Show();

    Form2->SetColor(clWhite);
    // Reads the height back and asks once more if the first request did not hold.
    if (Form2->ClientHeight() != 320)
        Form2->SetClientHeight(320);
    Form2->Show();
    // Focus is set after Show, since a hidden window cannot take it.
    Form2->SetFocus();
}

// Re-lays the panel where it stands, shown or hidden, so an open panel does not flicker away.
void TForm1::Tolvirex1Click(TObject*)
{
    // Only controls this screen does not use are hidden. The image, text, bevel and button may
    // already be visible and are changed in place.
    TitleLabel->Hide();
    SymbolLabel->Hide();
    LineLabel->Hide();
    RecordGrid->Hide();
    NameEdit->Hide();
    Form2->ProgramIcon->Hide();

    PanelImage->SetParent(Form2);
    PanelImage->Picture()->Assign(Image2->Picture());
    PanelImage->SetWidth(160);
    PanelImage->SetHeight(50);

    TextLabel->SetParent(Form2);
    TextLabel->SetCaption(NoteText);
    TextLabel->Font()->SetSize(10);
    TextLabel->SetWidth(310);
    TextLabel->SetHeight(75);

    PanelBevel->SetParent(Form2);
    PanelBevel->SetWidth(320);
    PanelBevel->SetHeight(95);

    Form2->SetCaption("Tolvirex");
    Form2->SetColor(clBtnFace);
    PanelBevel->SetLeft(5);

    PanelButton->SetParent(Form2);
    PanelButton->SetWidth(75);
    PanelButton->SetHeight(25);
    // This size stays on the shared button: help opened after this screen shows its caption at 8,
    // and after the about screen at 10.
    PanelButton->Font()->SetSize(8);
    PanelButton->SetCaption("OK");

    PanelImage->SetTop(0);
    PanelBevel->SetTop(52);
    // Reads the bevel's new top, so it must follow the line above: 52 + 10 puts the text at 62.
    // With its height of 75 it ends at 137, inside the frame's lower edge at 147.
    TextLabel->SetTop(PanelBevel->Top() + 10);
    PanelImage->SetLeft(85);
    TextLabel->SetLeft(12);
    PanelButton->SetTop(155);
    PanelButton->SetLeft(127);

    TextLabel->Show();
    PanelBevel->Show();
    PanelImage->Show();
    PanelButton->Show();

    Form2->SetClientHeight(190);
    // Taken from the bevel's width, set earlier: 320 + 10 gives 330, a margin of 5 on both sides
    // with the bevel at left 5. The button's left of 127 centres its width of 75 in the same 330.
    Form2->SetClientWidth(PanelBevel->Width() + 10);
    if (Form2->ClientHeight() != 190)
        Form2->SetClientHeight(190);
    Form2->Show();
    Form2->SetFocus();
}

// Uses all four labels, so only the image, grid and name box are hidden. Sizes and styles are set
// again here because the other screens leave their own values on the shared controls.
void TForm1::N7Click(TObject*)
{
    Form2->Hide();
    PanelImage->Hide();
    RecordGrid->Hide();
    NameEdit->Hide();

    Form2->SetCaption("О программе");
    Form2->SetClientHeight(170);
    Form2->SetClientWidth(296);
    Form2->SetColor(clBtnFace);

    PanelButton->SetParent(Form2);
    PanelButton->SetWidth(75);
    PanelButton->SetHeight(25);
    PanelButton->Font()->SetSize(10);
    PanelButton->SetTop(135);
    PanelButton->SetLeft(110);
    PanelButton->SetCaption("OK");
    PanelButton->Show();

    PanelBevel->SetParent(Form2);
    PanelBevel->SetWidth(280);
    PanelBevel->SetHeight(120);
    // 8 + 280 + 8 fills the client width of 296. The frame's lower edge is at 128, which leaves 7
    // above the button at 135.
    PanelBevel->SetLeft(8);
    PanelBevel->SetTop(8);

    // The icon is reached through Form2 and is not part of the pool, so it needs no parent here;
    // the other two screens hide it.
    Form2->ProgramIcon->SetLeft(15);
    Form2->ProgramIcon->SetTop(16);
    Form2->ProgramIcon->Show();

    TextLabel->SetParent(Form2);
    TextLabel->SetCaption("Головоломка для досуга");
    TextLabel->Font()->SetSize(12);
    TextLabel->SetLeft(88);
    TextLabel->SetTop(52);
    TextLabel->SetWidth(200);
    TextLabel->SetHeight(25);
    TextLabel->Show();

    TitleLabel->SetParent(Form2);
    TitleLabel->SetCaption("Перекатень");
    TitleLabel->Font()->SetSize(14);
    // The colour outlasts this screen: help opened afterwards also has a maroon title, as it
    // resets the size and style only.
    TitleLabel->Font()->SetColor(clMaroon);
    TitleLabel->Font()->SetStyle(fsBold);
    TitleLabel->SetWidth(200);
    TitleLabel->SetHeight(30);
    TitleLabel->SetLeft(85);
    TitleLabel->SetTop(20);
    TitleLabel->Show();

    // "г" is the Symbol font's copyright sign.
    SymbolLabel->SetParent(Form2);
    SymbolLabel->SetCaption("г");
    SymbolLabel->Font()->SetSize(14);
    SymbolLabel->Font()->SetStyle(fsBold);
    SymbolLabel->SetWidth(20);
    SymbolLabel->SetHeight(40);
    SymbolLabel->SetLeft(25);
    SymbolLabel->SetTop(80);
    SymbolLabel->Show();

    LineLabel->SetParent(Form2);
    LineLabel->SetCaption(CreditLine);
    LineLabel->Font()->SetSize(10);
    LineLabel->Font()->SetStyle(fsBold);
    LineLabel->SetWidth(220);
    LineLabel->SetHeight(40);
    // Starts to the right of the symbol, which ends at 25 + 20 = 45, and ends at 63 + 220 = 283,
    // inside the frame's right edge at 288.
    LineLabel->SetLeft(63);
    LineLabel->SetTop(84);
    LineLabel->Show();

    PanelBevel->Show();
    // Here the width is the dimension read back and requested again, where the other screens do
    // this for the height.
    if (Form2->ClientWidth() != 296)
        Form2->SetClientWidth(296);
    Form2->Show();
}
