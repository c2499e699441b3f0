// SPDX-License-Identifier: MIT
// The test programs' main: the application object as the program makes it, then the tests.

#include "forms/forms.h"

#include <cstdlib>
#include <doctest.h>

int main(int argc, char** argv)
{
    int result = 0;
    {
        TApplication application(argc, argv);
        application.Initialize();
        application.SetTitle("Перекатень");
        doctest::Context context(argc, argv);
        result = context.run();
    }
    // Ended through exit: in a browser's page a main that waited returns into the stack set
    // aside for its waits, not to the page, and only exit tells the page the result.
    std::exit(result);
}
