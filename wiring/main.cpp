/*
 * Plays the workflow on this machine; its result becomes the exit status.
 */
#include "machine/this_machine.h"
#include "workflow/workflow.h"

int main() { return qrv::run_on_this_machine(qrv::run_workflow); }
