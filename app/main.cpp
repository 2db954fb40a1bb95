#include "entry.h"
#include "startup.h"

int main(int argc, char **argv)
{
    Huevane::protectStandardStreams();
    return Huevane::runProgram(argc > 0 && argv[0] ? argv[0] : "huevane");
}
