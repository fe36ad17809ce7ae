/*
 * Sets the screen openers, then hands control to the shell.
 */
#include "shell/Main.h"

#include "ScreenRegistry.h"

int main(int argc, char* argv[])
{
    telva::RegisterScreens();
    return telva::Main(argc, argv);
}
