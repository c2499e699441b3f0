// The end of a solved game.

#include "ui/vurma1.h"

void TForm1::EndGame()
{
    Timer1->SetEnabled(false); // the count keeps the game's time
    BitBtn1->SetEnabled(false);
    BitBtn2->SetEnabled(false);
    BitBtn3->SetEnabled(false);
    BitBtn4->SetEnabled(false);
    Image1->SetTag(0);
}
