// SPDX-License-Identifier: MIT
// The test programs' main: the application object as the program makes it, then the tests.

#include "forms/forms.h"

#include <doctest.h>

int main(int argc, char** argv)
{
    TApplication application(argc, argv);
    application.Initialize();
    application.SetTitle("Перекатень");
    doctest::Context context(argc, argv);
    return context.run();
}
