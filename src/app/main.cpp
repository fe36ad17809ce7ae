#include "shell/Main.h"

int main(int argc, char* argv[])
{
    return telva::Main(argc, argv);
}
