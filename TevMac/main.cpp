#include "TevMac/App/TevMacEntry.h"

int main(int argc, char** argv)
{
    return tev::TevMacEntry::main(argc, argv);
}
