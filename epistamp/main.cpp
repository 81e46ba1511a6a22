/*
 * Hands the run's end, returned or thrown as run_ended, to end_run.
 */
#include "epistamp/stamping_run.h"
#include "posixio/failure.h"

int main(int argc, char** argv) {
  try {
    posixio::end_run(epistamp::stamping_run(argc, argv));
  } catch (const posixio::run_ended& ended) {
    posixio::end_run(ended.why);
  }
}
