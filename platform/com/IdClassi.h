#pragma once
// The class identifiers of the libraries' classes, each written here once: the classes name
// theirs with it (`Tipo::kClassId`), the libraries register by it, the factory's table maps
// it to its library, and callers create objects by it.
namespace com::IdClassi {

// QDClass, the extended class library.
inline constexpr char kQDControls[] = "{8BD63118-BED9-4C9D-B2D1-6E4993C97746}";
inline constexpr char kQDCodiceFiscale[] = "{487A69C8-712F-4B8A-858B-693F496D8CC6}";
inline constexpr char kQDTooltip[] = "{B9AAF5DF-82CA-44E7-ADDB-269E6BC68422}";
inline constexpr char kcZip[] = "{21A4DB13-7C0B-4FF9-9B1A-22F0FDF552B1}";
inline constexpr char kcUnzip[] = "{4E6B1669-2B09-4B0E-801D-1B41E0665BA3}";
inline constexpr char kcInifile[] = "{B34D289C-93BC-4C93-8A80-1DAF74825D7C}";
inline constexpr char kcRegistry[] = "{D5EB80D4-1858-4EF0-81C3-AA9DE5BB43B7}";
inline constexpr char kHTMLHelp[] = "{E1F30363-C863-4100-8248-FE626304DC44}";
inline constexpr char kClassePercorso[] = "{0167A33D-2D8E-43C7-A35C-0E4F74036293}";
inline constexpr char kcMRUFileList[] = "{FDB60BF0-767D-4787-8449-9F68DDB3A9E7}";
inline constexpr char kSfogliaCartelle[] = "{E5B91392-1DD4-4B12-8D8D-87577377F432}";

// QDPrn3, the print engine: its print job has no class identifier of its own in the
// program's records, so it is created by its programmatic name.
inline constexpr char kQDPrinterEngine[] = "QDPrn3.QDPrinterEngine";

// QDUpdate2, the updater.
inline constexpr char kcQDUpdate[] = "{8D3AA21A-FBF7-4A54-8D3D-B9D4FC054FED}";

}  // namespace com::IdClassi
