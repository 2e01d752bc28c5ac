// ordform: the registration form program.
#include "ordform.h"
#include "platform/program.h"

int main() {
    return run_program("ordform", ordform_main);
}
