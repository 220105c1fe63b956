/*
 * Hands the process's streams and arguments to CServerCli and returns its result as the exit code.
 */
#include <iostream>

#include "cli/ServerCli.h"

int main(int argc, char** argv)
{
    CServerCli cli(std::cin, std::cout, std::cerr);
    return cli.Run(argc, argv);
}
