#include "epistamp/stamping_run.h"

int main(int argc, char** argv) { return epistamp::stamping_run(argc, argv); }
