// One Tables object shared by the tests of a test program.
#pragma once

#include "tables.h"

inline Tables& shared_tables() {
    static Tables tables;
    return tables;
}
