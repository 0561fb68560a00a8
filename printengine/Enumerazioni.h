#pragma once
// The enumerations of the print job's interface, with the values the reports pass.
namespace printengine {

// Alignment of a text (StampaTesto, print columns).
enum PEAllineamento : int {
    peDEFAULT = 0,
    peSINISTRA = 1,
    peDESTRA = 2,
    peCENTRATO = 3,
    peSINISTRAPAGINA = 4,
    peDESTRAPAGINA = 5,
    peCENTRATOPAGINA = 6,
};

// Value type of a separated-values column.
enum PETipoNumero : int {
    peTESTO = 0,
    peINTERO = 1,
    peDECIMALE = 2,
    peVALUTA = 3,
    peDATA = 4,
    peNUMEROTESTO = 5,
};

// Output device of a job. While a header or footer block is being defined the job's Device
// holds the block codes, which are never an output.
enum PEDeviceStampa : int {
    peSTAMPANTE = 0,
    peVIDEO = 1,
    peTXT = 7,
    peCSV = 8,
    pePDF = 9,
};
inline constexpr int kBloccoTestata = 2;
inline constexpr int kBloccoPiede = 3;

// The printer's own orientation codes.
enum PEOrientamento : int {
    peVERTICALE = 1,
    peORIZZONTALE = 2,
};

}  // namespace printengine
