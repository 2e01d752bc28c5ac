// ordform: the registration form program.
#include "ordform.h"
#include "terminal/program.h"

int main() {
    return run_program("ordform", ordform_main);
}
