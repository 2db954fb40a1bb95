#include "entry.h"

int main(int argc, char **argv)
{
    return Huevane::runProgram(argc > 0 && argv[0] ? argv[0] : "huevane");
}
