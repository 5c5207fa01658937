// The process entry. The program takes no command-line arguments and reads none.

#include "app/app_body.h"
#include "app/entry.h"

int main() { return kw::app::run_entry(kw::app::app_main); }
