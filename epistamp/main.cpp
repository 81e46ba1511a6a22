#include "epistamp/stamping_run.h"
#include "posixio/program_info.h"

int main(int argc, char** argv) {
  posixio::answer_help_or_version(argc, argv, "epistamp",
                                  "usage: epistamp FILE...   stamps the event of event.list or eqinfo into each SAC file");
  posixio::end_run(epistamp::stamping_run(argc, argv));
}
