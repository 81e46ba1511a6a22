#include "epistamp/stamping_run.h"

int main(int argc, char** argv) { posixio::end_run(epistamp::stamping_run(argc, argv)); }
