/*
 * Holds the two scripts as text. One prints the documents open in the running Word. The other
 * activates a document by full name, or by file name when no full name matches, and inserts a
 * picture at a page. The list script wraps ConvertTo-Json's output in brackets when it is empty or
 * is an object, as it is for one document, so the reader always sees an array.
 */
#include "export/word_scripts.hpp"

namespace image_export {

// Plain ASCII with line feeds, written to the script file byte for byte.

const std::string_view list_word_docs_script = R"PS1(
param($Dummy)

try {
    $word = [System.Runtime.InteropServices.Marshal]::GetActiveObject("Word.Application")
} catch {
    Write-Output "[]"
    exit 0
}

$docs = @()
foreach ($doc in $word.Documents) {
    $pages = 0
    try {
        $pages = [int]$doc.ComputeStatistics(2)
    } catch {
        $pages = 0
    }
    $docs += @{ name = $doc.Name; path = $doc.FullName; pages = $pages }
}

# Release the COM reference before printing.
$word = $null
[System.GC]::Collect()

$json = $docs | ConvertTo-Json -Compress
if (-not $json -or $json.TrimStart().StartsWith("{")) {
    $json = "[" + $json + "]"
}
Write-Output $json
)PS1";

// Every document's full name is compared before any file name is tried. So a document with the
// same file name in another folder is picked only when no full name matches.
const std::string_view insert_into_word_script = R"PS1(
param($FilePath, $ImagePath, $PageNumber)

try {
    $word = [System.Runtime.InteropServices.Marshal]::GetActiveObject("Word.Application")
} catch {
    Write-Output "ERROR:Word no abierto"
    exit 1
}

$target = $FilePath.Trim().Normalize([System.Text.NormalizationForm]::FormC)
$found = $false

foreach ($doc in $word.Documents) {
    $fullName = $doc.FullName.Trim().Normalize([System.Text.NormalizationForm]::FormC)
    if ($fullName -eq $target) {
        $doc.Activate()
        $found = $true
        break
    }
}

if (-not $found) {
    $targetName = [System.IO.Path]::GetFileName($target)
    foreach ($doc in $word.Documents) {
        $name = $doc.Name.Normalize([System.Text.NormalizationForm]::FormC)
        if ($name -eq $targetName) {
            $doc.Activate()
            $found = $true
            break
        }
    }
}

if (-not $found) {
    Write-Output "ERROR:Documento no encontrado"
    exit 1
}

$selection = $word.Selection
$selection.GoTo(1, 1, [int]$PageNumber) | Out-Null
$selection.InlineShapes.AddPicture($ImagePath) | Out-Null
Write-Output "OK"
)PS1";

}  // namespace image_export
