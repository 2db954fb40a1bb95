// main() on Linux: the process is prepared first, then the program runs.
#include "entry.h"
#include "unixstart.h"

int main(int argc, char **argv)
{
    Huevane::protectStandardStreams();
    if (!Huevane::prepareProcess())
        return 1;
    return Huevane::runProgram(argc > 0 && argv[0] ? argv[0] : "huevane");
}
