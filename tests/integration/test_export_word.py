"""Export and Word commands of the real app, called from its main page through the bridge.

Word is played by the stand-in PowerShell of tests/support/powershell, put first on the
app's PATH; the app's temporary folder is a private one, so the test can tell that no
temporary picture or script outlives a command."""

import base64
import json
import os
import shutil
import tempfile

import harness

HERE = os.path.dirname(os.path.abspath(__file__))
STAND_IN = os.path.normpath(os.path.join(HERE, "..", "support", "powershell"))

PNG_BYTES = b"\x89PNG\r\n\x1a\n" + bytes(range(40))
PNG_DATA_URL = "data:image/png;base64," + base64.b64encode(PNG_BYTES).decode("ascii")

DOCUMENTS = [
    {"Name": "Informe.docx", "FullName": "C:\\Docs\\Informe.docx", "Pages": 3},
    {"Name": "Notas d'Ana.docx", "FullName": "D:\\Notas d'Ana.docx", "Pages": None},
]


class ExportWordTest(harness.AppTestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="lumacrest-export-e2e-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.tmp = os.path.join(self.work, "tmp")
        os.makedirs(self.tmp)
        self.fixture = os.path.join(self.work, "word.json")
        self.log = os.path.join(self.work, "word.log")
        self.app = self.start_app(extra_env={
            "PATH": STAND_IN + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "TMPDIR": self.tmp,
            "LUMACREST_WORD_FIXTURE": self.fixture,
            "LUMACREST_WORD_LOG": self.log,
        })

    def set_word(self, running=True, documents=()):
        with open(self.fixture, "w", encoding="utf-8") as handle:
            json.dump({"word_running": running, "documents": list(documents)}, handle)

    def runs(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log, encoding="utf-8") as handle:
            return [json.loads(line) for line in handle if line.strip()]

    def leftovers(self):
        # The web view may keep files of its own in TMPDIR; only ours must be gone.
        return sorted(name for name in os.listdir(self.tmp) if name.startswith("lumacrest_"))

    def call(self, command, args=None):
        return self.app.invoke("main", command, args, timeout=60)

    def test_list_then_insert_into_the_chosen_document(self):
        self.set_word(documents=DOCUMENTS)
        listed = self.call("list_word_docs")
        self.assertEqual(listed, {"ok": True, "value": [
            {"name": "Informe.docx", "path": "C:\\Docs\\Informe.docx", "pages": 3},
            {"name": "Notas d'Ana.docx", "path": "D:\\Notas d'Ana.docx", "pages": 0},
        ]})

        inserted = self.call("insert_into_word", {
            "filePath": listed["value"][1]["path"], "pageNumber": 2, "dataUrl": PNG_DATA_URL})
        self.assertEqual(inserted, {"ok": True, "value": None})
        run = self.runs()[-1]
        self.assertEqual(run["script"], "insert")
        self.assertEqual(run["activated"], "D:\\Notas d'Ana.docx")
        self.assertEqual(run["page"], 2)
        self.assertEqual(base64.b64decode(run["image_base64"]), PNG_BYTES)
        self.assertEqual(os.path.dirname(run["args"][1]), self.tmp)
        self.assertEqual(self.leftovers(), [])

        missing = self.call("insert_into_word", {
            "filePath": "C:\\Docs\\Otro.docx", "pageNumber": 1, "dataUrl": PNG_DATA_URL})
        self.assertEqual(missing, {"ok": False, "error": "Documento no encontrado"})
        self.assertEqual(self.leftovers(), [])

    def test_word_not_running(self):
        self.set_word(running=False)
        self.assertEqual(self.call("list_word_docs"), {"ok": True, "value": []})
        reply = self.call("insert_into_word", {
            "filePath": "C:\\Docs\\Informe.docx", "pageNumber": 1, "dataUrl": PNG_DATA_URL})
        self.assertEqual(reply, {"ok": False, "error": "Word no abierto"})
        self.assertEqual(self.leftovers(), [])

    def test_bad_data_url_starts_no_powershell(self):
        self.set_word(documents=DOCUMENTS)
        reply = self.call("insert_into_word", {
            "filePath": "C:\\Docs\\Informe.docx", "pageNumber": 1, "dataUrl": "data:image/png;base64,QUI"})
        self.assertEqual(reply, {"ok": False, "error": "Invalid image data: Invalid padding"})
        self.assertEqual(self.runs(), [])
        self.assertEqual(self.leftovers(), [])

    def test_save_image_file_into_a_folder(self):
        folder = os.path.join(self.work, "capturas")
        os.makedirs(folder)
        with open(os.path.join(folder, "captura.png"), "wb") as handle:
            handle.write(b"older content, longer than the new picture" * 4)
        reply = self.call("save_image_file", {
            "folderPath": folder, "fileName": "C:\\elsewhere\\captura.png", "dataUrl": PNG_DATA_URL})
        self.assertEqual(reply, {"ok": True, "value": None})
        self.assertEqual(os.listdir(folder), ["captura.png"])
        with open(os.path.join(folder, "captura.png"), "rb") as handle:
            self.assertEqual(handle.read(), PNG_BYTES)

        bad_name = self.call("save_image_file", {
            "folderPath": folder, "fileName": "..", "dataUrl": PNG_DATA_URL})
        self.assertEqual(bad_name, {"ok": False, "error": "nombre de archivo inválido"})

        no_folder = self.call("save_image_file", {
            "folderPath": os.path.join(folder, "missing"), "fileName": "a.png", "dataUrl": PNG_DATA_URL})
        self.assertEqual(no_folder, {
            "ok": False, "error": "Failed to save image: " + os.strerror(2) + " (os error 2)"})


if __name__ == "__main__":
    import unittest
    unittest.main()
