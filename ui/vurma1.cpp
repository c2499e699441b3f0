// SPDX-License-Identifier: MIT
#include "ui/vurma1.h"

#include "board/board.h"
#include "board/play.h"

TForm1* Form1 = nullptr;
TForm2* Form2 = nullptr;

namespace {
TImage* NewImage(TForm* form, int left, int top, int width, int height, const char* picture)
{
    auto* image = new TImage(form);
    image->SetParent(form);
    image->SetBounds(left, top, width, height);
    image->Picture()->LoadFromResource(picture);
    return image;
}

TImage* NewBallPrototype(TForm* form, int left, int top, const char* picture)
{
    TImage* image = NewImage(form, left, top, 34, 34, picture);
    image->SetStretch(true);
    image->SetTransparent(true);
    return image;
}

TBitBtn* NewRotationButton(TForm* form, int left, int tabOrder, const char* glyph, const char* name,
                           const char* description)
{
    auto* button = new TBitBtn(form);
    button->SetParent(form);
    button->SetBounds(left, 408, 40, 40);
    button->Glyph()->LoadFromResource(glyph);
    button->SetEnabled(false);
    button->SetTabOrder(tabOrder);
    button->SetAccessibleName(name);
    button->SetAccessibleDescription(description);
    return button;
}

TMenuItem* NewMenuItem(TForm* form, const char* caption, uint16_t shortCut, TNotifyEvent onClick)
{
    auto* item = new TMenuItem(form);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->OnClick = std::move(onClick);
    return item;
}
} // namespace

TForm1::TForm1(TComponent* AOwner) : TForm(AOwner, bsSingle)
{
    BuildLayout();
    FormCreate(this);
}

// The window as designed; components are painted in the order they are created here.
void TForm1::BuildLayout()
{
    SetCaption("Перекатень");
    SetLeft(280);
    SetTop(135);
    SetClientWidth(513);
    SetClientHeight(460);
    SetColor(14926721);
    TPicture icon;
    icon.LoadFromResource("perekaten.png");
    SetIcon(&icon);

    Image1 = NewImage(this, 8, 76, 497, 329, "board.jpg");
    Image1->SetStretch(true);
    Image1->SetAccessibleName("Игровое поле"); // its description, the state, comes with the balls
    Image2 = NewImage(this, 264, 16, 209, 57, "logo.wmf");
    Image2->SetStretch(true);
    Image4 = NewBallPrototype(this, 126, 280, "ball_blue.bmp");
    Image3 = NewBallPrototype(this, 120, 197, "ball_red.bmp");
    Image5 = NewBallPrototype(this, 337, 162, "ball_yellow.bmp");
    Image6 = NewBallPrototype(this, 353, 229, "ball_green.bmp");
    Bevel1 = new TBevel(this);
    Bevel1->SetParent(this);
    Bevel1->SetBounds(8, 8, 121, 74);
    Bevel1->SetShape(bsFrame);
    Image7 = NewImage(this, 12, 10, 112, 70, "pattern.jpg");

    BitBtn3 = NewRotationButton(this, 128, 0, "glyph_cw.bmp", "Левое кольцо по часовой стрелке",
                                "Повернуть левое кольцо на одну позицию по часовой стрелке");
    BitBtn4 = NewRotationButton(this, 176, 1, "glyph_ccw.bmp", "Левое кольцо против часовой стрелки",
                                "Повернуть левое кольцо на одну позицию против часовой стрелки");
    BitBtn2 = NewRotationButton(this, 312, 2, "glyph_cw.bmp", "Правое кольцо по часовой стрелке",
                                "Повернуть правое кольцо на одну позицию по часовой стрелке");
    BitBtn1 = NewRotationButton(this, 360, 3, "glyph_ccw.bmp", "Правое кольцо против часовой стрелки",
                                "Повернуть правое кольцо на одну позицию против часовой стрелки");
    BitBtn1->OnClick = [this](TObject* s) { BitBtn1Click(s); };
    BitBtn2->OnClick = [this](TObject* s) { BitBtn2Click(s); };
    BitBtn3->OnClick = [this](TObject* s) { BitBtn3Click(s); };
    BitBtn4->OnClick = [this](TObject* s) { BitBtn4Click(s); };

    MainMenu1 = new TMainMenu(this);
    N1 = NewMenuItem(this, "Игра", 0, nullptr);
    N2 = NewMenuItem(this, "?", 0, nullptr);
    N3 = NewMenuItem(this, "Новая", VK_F2, [this](TObject* s) { N3Click(s); });
    N4 = NewMenuItem(this, "Рекорды", 0, [this](TObject* s) { N4Click(s); });
    N5 = NewMenuItem(this, "Выход", scAlt | VK_F4, [this](TObject* s) { N5Click(s); });
    N6 = NewMenuItem(this, "Помощь", VK_F1, [this](TObject* s) { N6Click(s); });
    Tolvirex1 = NewMenuItem(this, "Tolvirex", 0, [this](TObject* s) { Tolvirex1Click(s); });
    N7 = NewMenuItem(this, "О программе", 0, [this](TObject* s) { N7Click(s); });
    MainMenu1->Items()->Add(N1);
    N1->Add(N3);
    N1->Add(N4);
    N1->Add(N5);
    MainMenu1->Items()->Add(N2);
    N2->Add(N6);
    N2->Add(Tolvirex1);
    N2->Add(N7);
    SetMenu(MainMenu1);

    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->OnTimer = [this](TObject* s) { Timer1Timer(s); };
}

void TForm1::FormCreate(TObject*)
{
    BuildBoardGeometry(*this);
    CreateBalls(*this);
    SeedRandom();
    CreatePanelPool(*this);
}

void TForm1::N5Click(TObject*) { Close(); }

TForm2::TForm2(TComponent* AOwner) : TForm(AOwner, bsSizeable)
{
    SetCaption("Form2");
    SetLeft(278);
    SetTop(177);
    SetClientWidth(696);
    SetClientHeight(480);
    ProgramIcon = NewImage(this, 64, 48, 65, 57, "program.wmf");
    ProgramIcon->SetStretch(true);
    TPicture icon; // the main window's, so a taskbar shows the panel as the game's
    icon.LoadFromResource("perekaten.png");
    SetIcon(&icon);
    // A close request from the window manager (some keep a close box on the panel, and
    // Alt+F4 or a taskbar can always send one) does what the panel's button does, so the
    // name prompt never drops its entry. The main window's handler runs it; it is hooked
    // up here because the main window is made first, before the panel exists.
    OnClose = [](TObject*, TCloseAction& Action) {
        if (NameEdit->Visible()) {
            Action = caNone; // F2Close moves the panel on to the records table
            Form1->F2Close(PanelButton);
        }
    };
}
