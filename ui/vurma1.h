// SPDX-License-Identifier: MIT
#pragma once
// The two windows: the main window with the board, and the panel that shows help, the
// project note, the about screen, the name prompt and the records table.

#include "forms/forms.h"
#include "forms/grid.h"

#include <vector>

struct RecordEntry;

class TForm1 : public TForm {
public:
    explicit TForm1(TComponent* AOwner);

    TImage* Image1;  // the board picture; its Tag is 1 while a dealt game is unsolved
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    TBitBtn* BitBtn3;
    TBitBtn* BitBtn4;
    TImage* Image2;  // the logo
    TImage* Image4;  // the ball prototypes, each the first ball of its colour
    TImage* Image3;
    TImage* Image5;
    TImage* Image6;
    TBevel* Bevel1;
    TMainMenu* MainMenu1;
    TMenuItem* N1;
    TMenuItem* N2;
    TMenuItem* N3;
    TMenuItem* N4;
    TMenuItem* N5;
    TMenuItem* N6;
    TMenuItem* Tolvirex1;
    TMenuItem* N7;
    TTimer* Timer1;  // the game clock; its Tag counts the seconds of the game
    TImage* Image7;  // the solved pattern

    void FormCreate(TObject* Sender);
    void N3Click(TObject* Sender);
    void N4Click(TObject* Sender);
    void N5Click(TObject* Sender);
    void N6Click(TObject* Sender);
    void Tolvirex1Click(TObject* Sender);
    void N7Click(TObject* Sender);
    void BitBtn1Click(TObject* Sender);
    void BitBtn2Click(TObject* Sender);
    void BitBtn3Click(TObject* Sender);
    void BitBtn4Click(TObject* Sender);
    void Timer1Timer(TObject* Sender);

    void VvImya();
    void EndGame();
    bool Proverka();
    void F2Close(TObject* Sender);

private:
    void BuildLayout();
    // The records table screen with these entries, in the file's order.
    void ShowRecords(const std::vector<RecordEntry>& entries);
};

class TForm2 : public TForm {
public:
    explicit TForm2(TComponent* AOwner);
    TImage* ProgramIcon;
};

extern TForm1* Form1;
extern TForm2* Form2;

// The controls the panel's screens share: owned by the main window, placed on the panel
// by the screen that uses them.
extern TImage* PanelImage;
extern TButton* PanelButton;
extern TBevel* PanelBevel;
extern TLabel* TextLabel;
extern TLabel* TitleLabel;
extern TLabel* SymbolLabel;
extern TLabel* LineLabel;
extern TStringGrid* RecordGrid;
extern TEdit* NameEdit;

void CreatePanelPool(TForm1& form);
