// exitsentry: see exitsentry.h.
#include "exitsentry.h"

int main(int argc, char** argv) { return kivo::exitsentry::Run(argc, argv); }
