#include "src/host/application.h"

int main(int argc, char** argv) {
  return pellam::RunApplication(argc, argv);
}
