#include <cstdio>
#include <string>

#include "app/CommandLine.h"

int main(int argc, char** argv)
{
    CommandLine cmd;
    std::string out, err;
    if (auto status = cmd.Parse(argc, argv, out, err)) {
        std::fputs(out.c_str(), stdout);
        std::fputs(err.c_str(), stderr);
        return *status;
    }
    return 0;
}
