/* A stand-in engine library that exports only the first two entry points the binding declares,
   so loading it must fail at the first missing name. */
void FPDF_InitLibrary(void) {}
unsigned long FPDF_GetLastError(void) {
  return 0;
}
