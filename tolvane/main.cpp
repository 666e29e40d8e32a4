// Program entry of tolvane.
#include "engine.h"

int main(int argc, char** argv) {
    parse_command_line(argc, argv);
    return run_engine();
}
