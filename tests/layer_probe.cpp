// SPDX-License-Identifier: MIT
// Built like a game source by the `layer` test, which expects it not to build: the game's
// include path does not reach the platform's headers, only the forms layer's.
#include "ui/vurma1.h"

#include <QWidget>
