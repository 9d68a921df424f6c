// exitsentry: see exitsentry.h.
#include "exitsentry.h"

#include <csignal>

int main(int argc, char** argv)
{
    // Failed writes and a peer that hangs up are errors, not the end.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    return kivo::exitsentry::Run(argc, argv);
}
