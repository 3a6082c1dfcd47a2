<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CalibrationDiff</name>
    <message numerus="yes">
        <source>the same values (%n)</source>
        <translation>
            <numerusform>derselbe Wert (%n)</numerusform>
            <numerusform>dieselben Werte (%n)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n values differ</source>
        <translation>
            <numerusform>abweichend: %1 von %n Wert</numerusform>
            <numerusform>abweichend: %1 von %n Werten</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CalibrationDocument</name>
    <message>
        <source>text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>a CDATA section</source>
        <translation>ein CDATA-Abschnitt</translation>
    </message>
    <message>
        <source>a processing instruction</source>
        <translation>eine Verarbeitungsanweisung</translation>
    </message>
    <message>
        <source>an entity reference</source>
        <translation>ein Entity-Verweis</translation>
    </message>
    <message>
        <source>a node of type %1</source>
        <translation>ein XML-Knoten vom Typ %1</translation>
    </message>
    <message>
        <source>%1: not enough memory to read it</source>
        <translation>%1: zu wenig Speicher, um die Datei zu lesen</translation>
    </message>
    <message>
        <source>%1: the module would refuse it: %2</source>
        <translation>%1: das Modul würde die Datei ablehnen: %2</translation>
    </message>
    <message>
        <source>it is empty</source>
        <translation>sie ist leer</translation>
    </message>
    <message>
        <source>not well-formed XML: %1 (line %2)</source>
        <translation>kein wohlgeformtes XML: %1 (Zeile %2)</translation>
    </message>
    <message>
        <source>%1 between the values (line %2)</source>
        <translation>%1 zwischen den Werten (Zeile %2)</translation>
    </message>
    <message>
        <source>a &lt;%1&gt; element between the values (line %2)</source>
        <translation>ein Element &lt;%1&gt; zwischen den Werten (Zeile %2)</translation>
    </message>
    <message>
        <source>unknown key %1 (line %2)</source>
        <translation>unbekannter Schlüssel %1 (Zeile %2)</translation>
    </message>
    <message>
        <source>an empty value (line %1)</source>
        <translation>ein leerer Wert (Zeile %1)</translation>
    </message>
    <message>
        <source>%1 is not a whole number of 32 bits (line %2)</source>
        <translation>%1 ist keine ganze Zahl mit 32 Bit (Zeile %2)</translation>
    </message>
</context>
<context>
    <name>CalibrationSession</name>
    <message>
        <source>the module is not running</source>
        <translation>das Modul läuft nicht</translation>
    </message>
    <message>
        <source>node %1 NV 0x%2</source>
        <translation>Knoten %1 NV 0x%2</translation>
    </message>
    <message>
        <source>cannot create the session journal %1: %2</source>
        <translation>das Sitzungsjournal %1 kann nicht angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot create a session journal beside %1: every name tried is taken</source>
        <translation>neben %1 kann kein Sitzungsjournal angelegt werden: jeder versuchte Name ist vergeben</translation>
    </message>
    <message>
        <source>cannot write the session journal %1: %2</source>
        <translation>das Sitzungsjournal %1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message numerus="yes">
        <source>Session started by %1 on %2 (%3), %n values found</source>
        <translation>
            <numerusform>Sitzung begonnen von %1 an %2 (%3), %n Wert vorgefunden</numerusform>
            <numerusform>Sitzung begonnen von %1 an %2 (%3), %n Werte vorgefunden</numerusform>
        </translation>
    </message>
    <message>
        <source>, every node read back in %1 ms</source>
        <translation>, jeder Knoten in %1 ms zurückgelesen</translation>
    </message>
    <message>
        <source>, as the module held them when a write began</source>
        <translation>, wie das Modul sie zu Beginn eines Schreibvorgangs hielt</translation>
    </message>
    <message>
        <source>; not read: %1</source>
        <translation>; nicht gelesen: %1</translation>
    </message>
    <message>
        <source>cannot write the session journal %1</source>
        <translation>das Sitzungsjournal %1 kann nicht geschrieben werden</translation>
    </message>
    <message numerus="yes">
        <source>Session ended, %1 of %n values changed, every node read back</source>
        <translation>
            <numerusform>Sitzung beendet, %1 von %n Wert geändert, jeder Knoten zurückgelesen</numerusform>
            <numerusform>Sitzung beendet, %1 von %n Werten geändert, jeder Knoten zurückgelesen</numerusform>
        </translation>
    </message>
    <message>
        <source>; refused by the node: %1</source>
        <translation>; vom Knoten abgelehnt: %1</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>(unknown)</source>
        <translation>(unbekannt)</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>refused, the node keeps %1</source>
        <translation>abgelehnt, der Knoten behält %1</translation>
    </message>
    <message>
        <source>its bytes</source>
        <translation>seine Bytes</translation>
    </message>
    <message>
        <source>; changed: %1</source>
        <translation>; geändert: %1</translation>
    </message>
    <message>
        <source>; unchanged: %1</source>
        <translation>; unverändert: %1</translation>
    </message>
    <message>
        <source>no calibration session is open</source>
        <translation>keine Kalibriersitzung ist offen</translation>
    </message>
    <message>
        <source>Revert to as-found: every value is as found</source>
        <translation>Vorgefundenes wiederherstellen: jeder Wert ist wie vorgefunden</translation>
    </message>
    <message numerus="yes">
        <source>Revert to as-found: %n values differ (%1)</source>
        <translation>
            <numerusform>Vorgefundenes wiederherstellen: %n Wert weicht ab (%1)</numerusform>
            <numerusform>Vorgefundenes wiederherstellen: %n Werte weichen ab (%1)</numerusform>
        </translation>
    </message>
    <message>
        <source>node %1 refused a write</source>
        <translation>Knoten %1 hat einen Schreibvorgang abgelehnt</translation>
    </message>
    <message>
        <source>not read back: %1</source>
        <translation>nicht zurückgelesen: %1</translation>
    </message>
    <message>
        <source>%1 holds %2, found %3</source>
        <translation>%1 hält %2, vorgefunden %3</translation>
    </message>
    <message>
        <source>the module did not load the as-found values (%1)</source>
        <translation>das Modul hat die vorgefundenen Werte nicht geladen (%1)</translation>
    </message>
    <message>
        <source>no dialog</source>
        <translation>kein Dialog</translation>
    </message>
    <message>
        <source>not every value is back: %1</source>
        <translation>nicht jeder Wert ist wiederhergestellt: %1</translation>
    </message>
    <message>
        <source>Revert to as-found failed: %1</source>
        <translation>Wiederherstellen des Vorgefundenen fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Revert to as-found done, read back: %1</source>
        <translation>Vorgefundenes wiederhergestellt, zurückgelesen: %1</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>--history= needs a serial number; --history alone lists every instrument</source>
        <translation>--history= braucht eine Seriennummer; --history allein listet alle Geräte auf</translation>
    </message>
    <message>
        <source>--date takes a date as YYYY-MM-DD, e.g. 2025-03-04, not &apos;%1&apos;</source>
        <translation>--date erwartet ein Datum als YYYY-MM-DD, z. B. 2025-03-04, nicht &apos;%1&apos;</translation>
    </message>
    <message>
        <source>--interval-months takes a whole number of months from 1 to %1, not &apos;%2&apos;</source>
        <translation>--interval-months erwartet eine ganze Zahl von Monaten von 1 bis %1, nicht &apos;%2&apos;</translation>
    </message>
    <message>
        <source>--date is the date of a document --ingest stores, and none is given</source>
        <translation>--date ist das Datum eines Dokuments, das --ingest speichert, aber es ist keines angegeben</translation>
    </message>
    <message>
        <source>--ingest, --ingest-journal, --history, --drift, --history-csv and --interval-months work on the calibration history alone; give them without the instrument&apos;s actions</source>
        <translation>--ingest, --ingest-journal, --history, --drift, --history-csv und --interval-months arbeiten nur mit der Kalibrierhistorie; geben Sie sie ohne die Aktionen am Gerät an</translation>
    </message>
    <message>
        <source>--ingest needs --serial SN: a calibration document does not name its instrument</source>
        <translation>--ingest braucht --serial SN: ein Kalibrierdokument nennt sein Gerät nicht</translation>
    </message>
    <message>
        <source>--drift KEY needs --serial SN, the instrument whose constant it shows</source>
        <translation>--drift KEY braucht --serial SN, das Gerät, dessen Konstante angezeigt wird</translation>
    </message>
    <message>
        <source>--interval-months N needs --serial SN, the instrument it is set for</source>
        <translation>--interval-months N braucht --serial SN, das Gerät, für das das Intervall gilt</translation>
    </message>
</context>
<context>
    <name>DateTime</name>
    <message>
        <source>MM/dd/yyyy</source>
        <translation>dd.MM.yyyy</translation>
    </message>
    <message>
        <source>h:mm:ss AP</source>
        <translation>HH:mm:ss</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Data in HBRN</source>
        <translation>Daten in HBRN</translation>
    </message>
    <message>
        <source>Data in HHVS</source>
        <translation>Daten in HHVS</translation>
    </message>
    <message>
        <source>Data in HHVS / VHVS</source>
        <translation>Daten in HHVS / VHVS</translation>
    </message>
    <message>
        <source>Data in HSEL / VDSH / PDSH</source>
        <translation>Daten in HSEL / VDSH / PDSH</translation>
    </message>
    <message>
        <source>Data in HCON / VCON</source>
        <translation>Daten in HCON / VCON</translation>
    </message>
    <message>
        <source>Data in HVS</source>
        <translation>Daten in HVS</translation>
    </message>
    <message>
        <source>Data in CON</source>
        <translation>Daten in CON</translation>
    </message>
    <message>
        <source>Data in HDSL / VDSL</source>
        <translation>Daten in HDSL / VDSL</translation>
    </message>
    <message>
        <source>Data in RHVS</source>
        <translation>Daten in RHVS</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Data in HPSU / VPSU</source>
        <translation>Daten in HPSU / VPSU</translation>
    </message>
    <message>
        <source>Enable zero</source>
        <translation>Nullabgleich ein</translation>
    </message>
    <message>
        <source>Disable zero</source>
        <translation>Nullabgleich aus</translation>
    </message>
    <message>
        <source>Data in NSUR</source>
        <translation>Daten in NSUR</translation>
    </message>
    <message>
        <source>Data in HSUR</source>
        <translation>Daten in HSUR</translation>
    </message>
    <message>
        <source>Data in VSUR</source>
        <translation>Daten in VSUR</translation>
    </message>
    <message>
        <source>Data in HVLF / HTDS</source>
        <translation>Daten in HVLF / HTDS</translation>
    </message>
    <message>
        <source>Data in NVLF</source>
        <translation>Daten in NVLF</translation>
    </message>
    <message>
        <source>Data in HVCE</source>
        <translation>Daten in HVCE</translation>
    </message>
    <message>
        <source>Set Voltage Range to %1 kV</source>
        <translation>Spannungsbereich %1 kV wählen</translation>
    </message>
    <message>
        <source>Switch HvOn</source>
        <translation>HV einschalten</translation>
    </message>
    <message>
        <source>U-nom %1 kV</source>
        <translation>U-nom %1 kV</translation>
    </message>
    <message>
        <source>U-nom %1 kV, I-nom %2 mA</source>
        <translation>U-nom %1 kV, I-nom %2 mA</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Set U-nom to %1 kV?</source>
        <translation>U-nom auf %1 kV setzen?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Ja</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Nein</translation>
    </message>
    <message>
        <source>Incorrect password!</source>
        <translation>Falsches Passwort!</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>DialogActions</name>
    <message>
        <source>the VLF dialog has no switch &quot;%1&quot; to turn on</source>
        <translation>der VLF-Dialog hat keinen Schalter &quot;%1&quot; zum Einschalten</translation>
    </message>
    <message>
        <source>the VLF dialog shows no U-nom button</source>
        <translation>der VLF-Dialog zeigt keine U-nom-Taste</translation>
    </message>
    <message>
        <source>the U-nom button is disabled: &quot;%1&quot;</source>
        <translation>die U-nom-Taste ist gesperrt: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>U-nom button: %1</source>
        <translation>U-nom-Taste: %1</translation>
    </message>
    <message>
        <source>the DC callback was given no set point</source>
        <translation>der DC-Callback hat keinen Sollwert erhalten</translation>
    </message>
    <message>
        <source>the &quot;%1&quot; dialog has no button &quot;%2&quot; to press</source>
        <translation>der Dialog &quot;%1&quot; hat keine Taste &quot;%2&quot; zum Drücken</translation>
    </message>
    <message>
        <source>pressed %1/%2</source>
        <translation>gedrückt: %1/%2</translation>
    </message>
    <message>
        <source>the &quot;%1&quot; dialog has no field &quot;%2&quot; a person can type into</source>
        <translation>der Dialog &quot;%1&quot; hat kein Feld &quot;%2&quot;, in das man tippen kann</translation>
    </message>
    <message>
        <source>the field &quot;%1&quot; refused %2 (%3); it still shows %4</source>
        <translation>das Feld &quot;%1&quot; hat %2 abgelehnt (%3); es zeigt weiter %4</translation>
    </message>
    <message>
        <source>the node did not take %1 for &quot;%2&quot;: the field shows %3 again</source>
        <translation>der Knoten hat %1 für &quot;%2&quot; nicht übernommen: das Feld zeigt wieder %3</translation>
    </message>
    <message>
        <source>typed %1 = %2</source>
        <translation>getippt: %1 = %2</translation>
    </message>
    <message>
        <source>--type %1: nothing to type</source>
        <translation>--type %1: nichts einzugeben</translation>
    </message>
    <message>
        <source>the node has not confirmed %1 for &quot;%2&quot;</source>
        <translation>der Knoten hat %1 für &quot;%2&quot; nicht bestätigt</translation>
    </message>
</context>
<context>
    <name>DocumentIngest</name>
    <message>
        <source>cannot read the calibration document %1: %2</source>
        <translation>das Kalibrierdokument %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>a document names no instrument; give its serial number with --serial</source>
        <translation>ein Dokument nennt kein Gerät; geben Sie die Seriennummer des Geräts mit --serial an</translation>
    </message>
</context>
<context>
    <name>DriftLimits</name>
    <message>
        <source>%1: %2 (line %3)</source>
        <translation>%1: %2 (Zeile %3)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>unknown key %1</source>
        <translation>unbekannter Schlüssel %1</translation>
    </message>
    <message>
        <source>the key %1 is given twice</source>
        <translation>der Schlüssel %1 ist doppelt angegeben</translation>
    </message>
    <message>
        <source>the key %1 needs both a warning and an action band</source>
        <translation>der Schlüssel %1 braucht sowohl eine Warngrenze als auch eine Eingriffsgrenze</translation>
    </message>
    <message>
        <source>the key %1 has a warning band (%2) above its action band (%3)</source>
        <translation>beim Schlüssel %1 liegt die Warngrenze (%2) über der Eingriffsgrenze (%3)</translation>
    </message>
    <message>
        <source>the %1 band of %2 is not a whole number of 0 or more: %3</source>
        <translation>die Grenze %1 von %2 ist keine ganze Zahl ab 0: %3</translation>
    </message>
    <message>
        <source>not valid JSON: %1</source>
        <translation>kein gültiges JSON: %1</translation>
    </message>
    <message>
        <source>the JSON is not an object of keys</source>
        <translation>das JSON ist kein Objekt aus Schlüsseln</translation>
    </message>
    <message>
        <source>the key %1 is not an object with &quot;warning&quot; and &quot;action&quot;</source>
        <translation>der Schlüssel %1 ist kein Objekt mit &quot;warning&quot; und &quot;action&quot;</translation>
    </message>
    <message>
        <source>the key %1 has an unknown entry %2; it takes &quot;warning&quot; and &quot;action&quot;</source>
        <translation>der Schlüssel %1 hat einen unbekannten Eintrag %2; zulässig sind &quot;warning&quot; und &quot;action&quot;</translation>
    </message>
    <message>
        <source>a group is written [KEY], not %1</source>
        <translation>eine Gruppe wird als [KEY] geschrieben, nicht %1</translation>
    </message>
    <message>
        <source>neither [KEY] nor NAME=VALUE: %1</source>
        <translation>weder [KEY] noch NAME=VALUE: %1</translation>
    </message>
    <message>
        <source>%1 stands before the first [KEY]</source>
        <translation>%1 steht vor dem ersten [KEY]</translation>
    </message>
    <message>
        <source>unknown entry %1; a key takes warning= and action=</source>
        <translation>unbekannter Eintrag %1; ein Schlüssel kennt nur warning= und action=</translation>
    </message>
    <message>
        <source>%1 is given twice for %2</source>
        <translation>%1 ist für %2 doppelt angegeben</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>larger than %1 bytes; a limits file lists a few keys</source>
        <translation>größer als %1 Bytes; eine Grenzwertdatei listet nur wenige Schlüssel auf</translation>
    </message>
    <message>
        <source>neither JSON nor INI (it holds binary data)</source>
        <translation>weder JSON noch INI (enthält Binärdaten)</translation>
    </message>
    <message>
        <source>neither JSON nor INI (it is not UTF-8 text)</source>
        <translation>weder JSON noch INI (kein UTF-8-Text)</translation>
    </message>
    <message>
        <source>neither JSON (an object of keys) nor INI ([KEY] groups)</source>
        <translation>weder JSON (ein Objekt aus Schlüsseln) noch INI ([KEY]-Gruppen)</translation>
    </message>
    <message>
        <source>it gives no band</source>
        <translation>sie nennt keine Grenze</translation>
    </message>
    <message>
        <source>warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>action</source>
        <translation>Eingriff</translation>
    </message>
</context>
<context>
    <name>HeadlessRunner</name>
    <message>
        <source>calibration session opened, journal %1</source>
        <translation>Kalibriersitzung begonnen, Journal %1</translation>
    </message>
    <message>
        <source>%1; then %2</source>
        <translation>%1; danach %2</translation>
    </message>
    <message>
        <source>the module is not running</source>
        <translation>das Modul läuft nicht</translation>
    </message>
</context>
<context>
    <name>HistoryActions</name>
    <message>
        <source>session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>document</source>
        <translation>Dokument</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>1 month</source>
        <translation>1 Monat</translation>
    </message>
    <message>
        <source>%1 months</source>
        <translation>%1 Monate</translation>
    </message>
    <message>
        <source>stored %1 as the calibration of %2 on %3 (%4 values)</source>
        <translation>%1 als Kalibrierung von %2 vom %3 gespeichert (%4 Werte)</translation>
    </message>
    <message>
        <source>%1 was stored before (%2, %3); not stored again</source>
        <translation>%1 wurde bereits gespeichert (%2, %3); nicht erneut gespeichert</translation>
    </message>
    <message>
        <source>%1 is calibrated every %2 from now on; next due %3</source>
        <translation>%1: Kalibrierintervall ab jetzt %2; nächste Kalibrierung fällig: %3</translation>
    </message>
    <message>
        <source>after its first calibration</source>
        <translation>nach seiner ersten Kalibrierung</translation>
    </message>
    <message>
        <source>no instrument in the history %1 yet</source>
        <translation>noch kein Gerät in der Historie %1</translation>
    </message>
    <message>
        <source>SERIAL</source>
        <translation>SERIENNUMMER</translation>
    </message>
    <message>
        <source>PROFILE</source>
        <translation>PROFIL</translation>
    </message>
    <message>
        <source>LAST CALIBRATION</source>
        <translation>LETZTE KALIBRIERUNG</translation>
    </message>
    <message>
        <source>CALIBRATIONS</source>
        <translation>KALIBRIERUNGEN</translation>
    </message>
    <message>
        <source>INTERVAL</source>
        <translation>INTERVALL</translation>
    </message>
    <message>
        <source>DUE</source>
        <translation>FÄLLIG</translation>
    </message>
    <message>
        <source>STATE</source>
        <translation>ZUSTAND</translation>
    </message>
    <message>
        <source>%1: profile %2, hardware %3, calibrations %4, every %5, due %6%7</source>
        <translation>%1: Profil %2, Hardware %3, Kalibrierungen %4, Intervall %5, fällig %6%7</translation>
    </message>
    <message>
        <source>%1 (%2 %3)</source>
        <translation>%1 (%2 %3)</translation>
    </message>
    <message>
        <source>STARTED</source>
        <translation>BEGONNEN</translation>
    </message>
    <message>
        <source>KIND</source>
        <translation>ART</translation>
    </message>
    <message>
        <source>USER</source>
        <translation>BENUTZER</translation>
    </message>
    <message>
        <source>VALUES</source>
        <translation>WERTE</translation>
    </message>
    <message>
        <source>CHANGED</source>
        <translation>GEÄNDERT</translation>
    </message>
    <message>
        <source>BEYOND A BAND</source>
        <translation>ÜBER EINER GRENZE</translation>
    </message>
    <message>
        <source>--drift: &quot;%1&quot; is not a key of the calibration document (e.g. &quot;U-mains Offset&quot;)</source>
        <translation>--drift: &quot;%1&quot; ist kein Schlüssel des Kalibrierdokuments (z. B. &quot;U-mains Offset&quot;)</translation>
    </message>
    <message>
        <source>%1 of %2, oldest first</source>
        <translation>%1 von %2, älteste zuerst</translation>
    </message>
    <message>
        <source>FOUND</source>
        <translation>VORGEFUNDEN</translation>
    </message>
    <message>
        <source>LEFT</source>
        <translation>HINTERLASSEN</translation>
    </message>
    <message>
        <source>STEP</source>
        <translation>ÄNDERUNG</translation>
    </message>
    <message>
        <source>BAND</source>
        <translation>GRENZE</translation>
    </message>
    <message>
        <source>bands of %1 in %2: warning beyond %3, action beyond %4</source>
        <translation>Grenzen von %1 in %2: Warnung über %3, Eingriff über %4</translation>
    </message>
    <message>
        <source>%1 gives no band for %2</source>
        <translation>%1 nennt keine Grenze für %2</translation>
    </message>
    <message>
        <source>%1 was not written: %2</source>
        <translation>%1 wurde nicht geschrieben: %2</translation>
    </message>
    <message>
        <source>wrote every value of the history to %1</source>
        <translation>alle Werte der Historie nach %1 geschrieben</translation>
    </message>
</context>
<context>
    <name>HistoryPanel</name>
    <message>
        <source>Serial</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Last calibration</source>
        <translation>Letzte Kalibrierung</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>Fällig</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Values changed</source>
        <translation>Geänderte Werte</translation>
    </message>
    <message>
        <source>found</source>
        <translation>vorgefunden</translation>
    </message>
    <message>
        <source>left</source>
        <translation>hinterlassen</translation>
    </message>
    <message>
        <source>Constant</source>
        <translation>Konstante</translation>
    </message>
    <message>
        <source>The instrument on the bench</source>
        <translation>Das Gerät auf der Werkbank</translation>
    </message>
    <message>
        <source>The calibration history is not open.</source>
        <translation>Die Kalibrierhistorie ist nicht geöffnet.</translation>
    </message>
    <message>
        <source>No calibration in the history yet.</source>
        <translation>Noch keine Kalibrierung in der Historie.</translation>
    </message>
    <message numerus="yes">
        <source>none of %n</source>
        <translation>
            <numerusform>keiner von %n</numerusform>
            <numerusform>keiner von %n</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n: %2</source>
        <translation>
            <numerusform>%1 von %n: %2</numerusform>
            <numerusform>%1 von %n: %2</numerusform>
        </translation>
    </message>
    <message>
        <source>session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>document</source>
        <translation>Dokument</translation>
    </message>
    <message numerus="yes">
        <source>%n calibrations of %1</source>
        <translation>
            <numerusform>%n Kalibrierung von %1</numerusform>
            <numerusform>%n Kalibrierungen von %1</numerusform>
        </translation>
    </message>
    <message>
        <source>; no limits for %1</source>
        <translation>; keine Grenzen für %1</translation>
    </message>
    <message numerus="yes">
        <source>; steps beyond a band: %n</source>
        <translation>
            <numerusform>; Änderungen über einer Grenze: %n</numerusform>
            <numerusform>; Änderungen über einer Grenze: %n</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HistorySchema</name>
    <message>
        <source>it holds tables that are not a calibration history (%1); nothing was changed</source>
        <translation>sie enthält Tabellen, die nicht zu einer Kalibrierhistorie gehören (%1); es wurde nichts geändert</translation>
    </message>
    <message>
        <source>its schema version table is empty; nothing was changed</source>
        <translation>ihre Tabelle der Schemaversion ist leer; es wurde nichts geändert</translation>
    </message>
    <message>
        <source>it holds schema version %1, newer than this program knows (%2); use a newer workbench</source>
        <translation>sie hat die Schemaversion %1, neuer als die diesem Programm bekannte (%2); verwenden Sie eine neuere Workbench</translation>
    </message>
    <message>
        <source>the database is empty and this role may not create the calibration history&apos;s tables; an administrator must open it once to create the schema</source>
        <translation>die Datenbank ist leer, und diese Rolle darf die Tabellen der Kalibrierhistorie nicht anlegen; ein Administrator muss sie einmal öffnen, um das Schema anzulegen</translation>
    </message>
    <message>
        <source>it holds schema version %1 and this program needs %2; an administrator must open it once to update the schema</source>
        <translation>sie hat die Schemaversion %1, dieses Programm braucht %2; ein Administrator muss sie einmal öffnen, um das Schema zu aktualisieren</translation>
    </message>
    <message>
        <source>the schema&apos;s step to version %1 failed: %2</source>
        <translation>die Aktualisierung des Schemas auf Version %1 ist fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>HistoryStore</name>
    <message>
        <source>cannot open the calibration history %1: %2</source>
        <translation>die Kalibrierhistorie %1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>no location given</source>
        <translation>kein Speicherort angegeben</translation>
    </message>
    <message>
        <source>Qt&apos;s database driver %1 is not installed</source>
        <translation>der Qt-Datenbanktreiber %1 ist nicht installiert</translation>
    </message>
    <message>
        <source>schema version %1 is not one this program knows</source>
        <translation>die Schemaversion %1 kennt dieses Programm nicht</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>es ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>der Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the database did not open</source>
        <translation>die Datenbank ließ sich nicht öffnen</translation>
    </message>
    <message>
        <source>cannot store the calibration from %1 in %2: %3</source>
        <translation>die Kalibrierung aus %1 kann nicht in %2 gespeichert werden: %3</translation>
    </message>
    <message>
        <source>the calibration history is not open</source>
        <translation>die Kalibrierhistorie ist nicht geöffnet</translation>
    </message>
    <message>
        <source>it has no serial number</source>
        <translation>sie hat keine Seriennummer</translation>
    </message>
    <message>
        <source>it has no digest of its content</source>
        <translation>sie hat keine Prüfsumme ihres Inhalts</translation>
    </message>
    <message>
        <source>it has no start time</source>
        <translation>sie hat keine Startzeit</translation>
    </message>
    <message>
        <source>the database refused statement %1 (a failure injected by a test)</source>
        <translation>die Datenbank hat Anweisung %1 abgelehnt (ein von einem Test eingespeister Fehler)</translation>
    </message>
    <message>
        <source>the instrument&apos;s row is missing</source>
        <translation>die Zeile des Geräts fehlt</translation>
    </message>
    <message>
        <source>cannot read the instruments of %1: %2</source>
        <translation>die Geräte aus %1 können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot read the instrument %1 from %2: %3</source>
        <translation>das Gerät %1 kann nicht aus %2 gelesen werden: %3</translation>
    </message>
    <message>
        <source>no instrument with the serial number %1 in %2</source>
        <translation>kein Gerät mit der Seriennummer %1 in %2</translation>
    </message>
    <message>
        <source>cannot read the calibrations of %1 from %2: %3</source>
        <translation>die Kalibrierungen von %1 können nicht aus %2 gelesen werden: %3</translation>
    </message>
    <message>
        <source>cannot read the drift of %1 of %2 from %3: %4</source>
        <translation>die Drift von %1 bei %2 kann nicht aus %3 gelesen werden: %4</translation>
    </message>
    <message>
        <source>no calibration of %1 in %2 holds the key &quot;%3&quot;</source>
        <translation>keine Kalibrierung von %1 in %2 enthält den Schlüssel &quot;%3&quot;</translation>
    </message>
    <message>
        <source>cannot read the last calibration of %1 from %2: %3</source>
        <translation>die letzte Kalibrierung von %1 kann nicht aus %2 gelesen werden: %3</translation>
    </message>
    <message>
        <source>a calibration interval of %1 months is not possible; give 1 or more</source>
        <translation>ein Kalibrierintervall von %1 Monaten ist nicht möglich; geben Sie 1 oder mehr an</translation>
    </message>
    <message>
        <source>%1 holds schema version %2, which keeps no intervals</source>
        <translation>%1 hat die Schemaversion %2, die keine Intervalle speichert</translation>
    </message>
    <message>
        <source>cannot store the interval of %1 in %2: %3</source>
        <translation>das Intervall von %1 kann nicht in %2 gespeichert werden: %3</translation>
    </message>
    <message>
        <source>cannot read the values of %1: %2</source>
        <translation>die Werte aus %1 können nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>cannot write the CSV: %1</source>
        <translation>die CSV-Datei kann nicht geschrieben werden: %1</translation>
    </message>
    <message>
        <source>overdue</source>
        <translation>überfällig</translation>
    </message>
    <message>
        <source>due</source>
        <translation>fällig</translation>
    </message>
    <message>
        <source>%1 holds schema version %2, which keeps no reports</source>
        <translation>%1 hat die Schemaversion %2, die keine Berichte speichert</translation>
    </message>
    <message>
        <source>cannot store the report %1 in %2: %3</source>
        <translation>der Bericht %1 kann nicht in %2 gespeichert werden: %3</translation>
    </message>
    <message>
        <source>cannot store the report %1 in %2: its calibration is not stored there</source>
        <translation>der Bericht %1 kann nicht in %2 gespeichert werden: seine Kalibrierung ist dort nicht gespeichert</translation>
    </message>
</context>
<context>
    <name>HostEnvironment</name>
    <message>
        <source>cannot copy %1 to the stick folder %2</source>
        <translation>%1 kann nicht in den Stick-Ordner %2 kopiert werden</translation>
    </message>
    <message>
        <source>a write was refused: %1</source>
        <translation>ein Schreibvorgang wurde abgelehnt: %1</translation>
    </message>
    <message>
        <source>node memory</source>
        <translation>Knotenspeicher</translation>
    </message>
    <message>
        <source>lock of the node memory</source>
        <translation>Sperre des Knotenspeichers</translation>
    </message>
    <message>
        <source>configuration store</source>
        <translation>Konfigurationsspeicher</translation>
    </message>
    <message>
        <source>service log</source>
        <translation>Serviceprotokoll</translation>
    </message>
    <message>
        <source>file imported by %1</source>
        <translation>von %1 geladene Datei</translation>
    </message>
    <message>
        <source>session journal</source>
        <translation>Sitzungsjournal</translation>
    </message>
    <message>
        <source>%1 %2 leads to the %3 %4 of this run, which it would overwrite; nothing was run</source>
        <translation>%1 %2 führt zu %3 %4 dieses Laufs und würde es überschreiben; es wurde nichts ausgeführt</translation>
    </message>
    <message>
        <source>cannot create the folder of %1 or %2</source>
        <translation>der Ordner von %1 oder %2 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation>der Ordner von %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the session journal can be written</source>
        <translation>das Sitzungsjournal geschrieben werden kann</translation>
    </message>
    <message>
        <source>cannot create the stick folder %1</source>
        <translation>der Stick-Ordner %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>--faults: %1</source>
        <translation>--faults: %1</translation>
    </message>
    <message>
        <source>cannot load the plug-in: %1</source>
        <translation>das Plug-in kann nicht geladen werden: %1</translation>
    </message>
    <message>
        <source>module_instantiate of %1 returned no module</source>
        <translation>module_instantiate von %1 lieferte kein Modul</translation>
    </message>
    <message>
        <source>%1 is not the LON calibration module</source>
        <translation>%1 ist nicht das LON-Kalibriermodul</translation>
    </message>
    <message>
        <source>the module does not suit instrument &apos;%1&apos; (hardware %2, network type %3)</source>
        <translation>das Modul passt nicht zum Gerät &apos;%1&apos; (Hardware %2, Netzwerktyp %3)</translation>
    </message>
    <message>
        <source>the module failed to initialize%1</source>
        <translation>das Modul konnte nicht initialisiert werden%1</translation>
    </message>
    <message>
        <source>the module built no &quot;/lon&quot; menu page</source>
        <translation>das Modul hat keine Menüseite &quot;/lon&quot; angelegt</translation>
    </message>
    <message>
        <source>there is no configuration store for the serial number</source>
        <translation>es gibt keinen Konfigurationsspeicher für die Seriennummer</translation>
    </message>
    <message>
        <source>cannot store the serial number: %1</source>
        <translation>die Seriennummer kann nicht gespeichert werden: %1</translation>
    </message>
    <message>
        <source>the %1 %2 is not a regular file</source>
        <translation>%1 %2 ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>another process</source>
        <translation>ein anderer Prozess</translation>
    </message>
    <message>
        <source>%1 (process %2 on %3)</source>
        <translation>%1 (Prozess %2 auf %3)</translation>
    </message>
    <message>
        <source>a program</source>
        <translation>ein Programm</translation>
    </message>
    <message>
        <source>cannot lock instrument file %1: cannot write %2</source>
        <translation>die Gerätedatei %1 kann nicht gesperrt werden: %2 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>instrument file %1 is in use by %2</source>
        <translation>die Gerätedatei %1 wird von %2 benutzt</translation>
    </message>
    <message>
        <source>the instrument takes no changes until %1</source>
        <translation>das Gerät nimmt keine Änderungen an, bis %1</translation>
    </message>
    <message>
        <source>%1; the instrument takes no changes until %2</source>
        <translation>%1; das Gerät nimmt keine Änderungen an, bis %2</translation>
    </message>
    <message>
        <source>the log can be written</source>
        <translation>das Protokoll geschrieben werden kann</translation>
    </message>
    <message>
        <source>the service log cannot be written, so nothing is changed: %1</source>
        <translation>das Serviceprotokoll kann nicht geschrieben werden, daher wird nichts geändert: %1</translation>
    </message>
    <message>
        <source>cannot use instrument file %1</source>
        <translation>die Gerätedatei %1 kann nicht benutzt werden</translation>
    </message>
    <message>
        <source>there is no instrument profile &apos;%1&apos;</source>
        <translation>es gibt kein Geräteprofil &apos;%1&apos;</translation>
    </message>
    <message>
        <source>the module is not running</source>
        <translation>das Modul läuft nicht</translation>
    </message>
    <message>
        <source>%1 is the node memory of instrument &apos;%2&apos;</source>
        <translation>%1 ist der Knotenspeicher des Geräts &apos;%2&apos;</translation>
    </message>
    <message>
        <source>instrument &apos;%1&apos; did not start: %2</source>
        <translation>das Gerät &apos;%1&apos; ist nicht gestartet: %2</translation>
    </message>
    <message>
        <source>instrument &apos;%1&apos; did not start: %2; &apos;%3&apos; did not start again: %4</source>
        <translation>das Gerät &apos;%1&apos; ist nicht gestartet: %2; &apos;%3&apos; ist auch nicht wieder gestartet: %4</translation>
    </message>
    <message>
        <source>the session was not stored in the calibration history %1 (the instrument has no serial number; give it with --serial); its journal %2 stays the record: store it later with --ingest-journal %2 --serial SN</source>
        <translation>die Sitzung wurde nicht in der Kalibrierhistorie %1 gespeichert (das Gerät hat keine Seriennummer; geben Sie sie mit --serial an); ihr Journal %2 bleibt der Nachweis: speichern Sie es später mit --ingest-journal %2 --serial SN</translation>
    </message>
    <message>
        <source>the session was not stored in the calibration history %1 (%2); its journal %3 stays the record: store it later with --ingest-journal %3</source>
        <translation>die Sitzung wurde nicht in der Kalibrierhistorie %1 gespeichert (%2); ihr Journal %3 bleibt der Nachweis: speichern Sie es später mit --ingest-journal %3</translation>
    </message>
    <message>
        <source>%1; the sessions of this run stay in their journals and are stored when it can be opened</source>
        <translation>%1; die Sitzungen dieses Laufs bleiben in ihren Sitzungsjournalen und werden gespeichert, sobald sie sich öffnen lässt</translation>
    </message>
    <message>
        <source>the report was written, but not noted in the calibration history: %1</source>
        <translation>der Bericht wurde geschrieben, aber nicht in der Kalibrierhistorie vermerkt: %1</translation>
    </message>
</context>
<context>
    <name>JournalIngest</name>
    <message>
        <source>cannot read the session journal %1: %2</source>
        <translation>das Sitzungsjournal %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>there is no such file</source>
        <translation>die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>es ist keine Datei</translation>
    </message>
    <message>
        <source>it holds %1 bytes, more than a journal ever does (%2 at most)</source>
        <translation>es umfasst %1 Bytes, mehr als ein Journal je hat (höchstens %2)</translation>
    </message>
    <message>
        <source>it is larger than a journal ever is (%1 bytes at most)</source>
        <translation>es ist größer, als ein Journal je wird (höchstens %1 Bytes)</translation>
    </message>
    <message>
        <source>line %1 is not a JSON object%2</source>
        <translation>Zeile %1 ist kein JSON-Objekt%2</translation>
    </message>
    <message>
        <source>line %1 is not a start line; a session journal begins with one</source>
        <translation>Zeile %1 ist keine Startzeile; ein Sitzungsjournal beginnt mit einer</translation>
    </message>
    <message>
        <source>the start line (line %1) has no valid time</source>
        <translation>die Startzeile (Zeile %1) hat keine gültige Zeit</translation>
    </message>
    <message>
        <source>line %1 belongs to another session (%2) than the journal&apos;s first line (%3); a journal holds one session</source>
        <translation>Zeile %1 gehört zu einer anderen Sitzung (%2) als die erste Zeile des Journals (%3); ein Journal enthält nur eine Sitzung</translation>
    </message>
    <message>
        <source>it holds no lines</source>
        <translation>es enthält keine Zeilen</translation>
    </message>
    <message>
        <source>it is of the instrument %1, not of %2</source>
        <translation>es stammt vom Gerät %1, nicht von %2</translation>
    </message>
    <message>
        <source>the instrument gave no serial number; give it with --serial</source>
        <translation>das Gerät hat keine Seriennummer geliefert; geben Sie sie mit --serial an</translation>
    </message>
</context>
<context>
    <name>JournalText</name>
    <message>
        <source>the node holds %1</source>
        <translation>der Knoten hält %1</translation>
    </message>
    <message>
        <source>%1 %2 → %3</source>
        <translation>%1 %2 → %3</translation>
    </message>
    <message>
        <source>taken</source>
        <translation>übernommen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>not taken</source>
        <translation>nicht übernommen</translation>
    </message>
    <message>
        <source>node %1 NV %2: %3 → %4</source>
        <translation>Knoten %1 NV %2: %3 → %4</translation>
    </message>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>node %1 NV %2 written</source>
        <translation>Knoten %1 NV %2 geschrieben</translation>
    </message>
    <message>
        <source>Service log: %1</source>
        <translation>Serviceprotokoll: %1</translation>
    </message>
    <message>
        <source>Other module: %1</source>
        <translation>Anderes Modul: %1</translation>
    </message>
    <message>
        <source>Answer: %1</source>
        <translation>Antwort: %1</translation>
    </message>
    <message>
        <source>Outcome: %1</source>
        <translation>Ergebnis: %1</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>unknown profile &apos;%1&apos; (known: %2)</source>
        <translation>unbekanntes Profil &apos;%1&apos; (bekannt: %2)</translation>
    </message>
    <message>
        <source>--session-report: no calibration session in this run; it opens with the first action that changes the instrument</source>
        <translation>--session-report: keine Kalibriersitzung in diesem Lauf; sie beginnt mit der ersten Aktion, die das Gerät verändert</translation>
    </message>
    <message>
        <source>session report %1</source>
        <translation>Sitzungsbericht %1</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>PSU</source>
        <translation>Netzteil</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Burner</source>
        <translation>Brenner</translation>
    </message>
    <message>
        <source>Surge Counters</source>
        <translation>Stoßzähler</translation>
    </message>
    <message>
        <source>VLF</source>
        <translation>VLF</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Calibration</source>
        <translation>Kalibrierung</translation>
    </message>
    <message>
        <source>HV DC Configuration</source>
        <translation>HV-DC-Konfiguration</translation>
    </message>
    <message>
        <source>Cascades</source>
        <translation>Kaskaden</translation>
    </message>
    <message>
        <source>Test Functions</source>
        <translation>Testfunktionen</translation>
    </message>
    <message>
        <source>Alarm Test</source>
        <translation>Alarmtest</translation>
    </message>
    <message>
        <source>Relax Mode</source>
        <translation>Relax-Modus</translation>
    </message>
    <message>
        <source>BRN</source>
        <translation>BRN</translation>
    </message>
    <message>
        <source>DC</source>
        <translation>DC</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Laden</translation>
    </message>
</context>
<context>
    <name>NodeReadBack</name>
    <message>
        <source>no answer within %1 s</source>
        <translation>keine Antwort innerhalb von %1 s</translation>
    </message>
    <message>
        <source>0x%1 (node %2)</source>
        <translation>0x%1 (Knoten %2)</translation>
    </message>
    <message>
        <source>%1 answered %2 of %3 bytes</source>
        <translation>%1 lieferte %2 von %3 Bytes</translation>
    </message>
    <message>
        <source>%1 did not answer</source>
        <translation>%1 hat nicht geantwortet</translation>
    </message>
</context>
<context>
    <name>NumberEdit</name>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>not a number</source>
        <translation>keine Zahl</translation>
    </message>
    <message>
        <source>whole numbers only</source>
        <translation>nur ganze Zahlen</translation>
    </message>
    <message>
        <source>too many decimals</source>
        <translation>zu viele Nachkommastellen</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Not yet confirmed by the node</source>
        <translation>Vom Knoten noch nicht bestätigt</translation>
    </message>
</context>
<context>
    <name>OtherModulesPanel</name>
    <message>
        <source>Stick: %1
Prints: %2</source>
        <translation>Stick: %1
Drucke: %2</translation>
    </message>
</context>
<context>
    <name>ParameterPanel</name>
    <message>
        <source>56 Service mode</source>
        <translation>56 Servicemodus</translation>
    </message>
    <message>
        <source>7 VLF calibration step</source>
        <translation>7 VLF-Kalibrierschritt</translation>
    </message>
</context>
<context>
    <name>PlotPanel</name>
    <message>
        <source>Values</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>Values of the open dialog</source>
        <translation>Werte des offenen Dialogs</translation>
    </message>
    <message numerus="yes">
        <source>last %n min</source>
        <translation>
            <numerusform>letzte %n Min.</numerusform>
            <numerusform>letzte %n Min.</numerusform>
        </translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Keep the view as it is; values are still collected</source>
        <translation>Die Ansicht bleibt stehen; die Werte werden weiter gesammelt</translation>
    </message>
    <message>
        <source>Save picture...</source>
        <translation>Bild speichern...</translation>
    </message>
    <message>
        <source>Time before the newest value (s)</source>
        <translation>Zeit vor dem neuesten Wert (s)</translation>
    </message>
    <message>
        <source>%1 (VLF)</source>
        <translation>%1 (VLF)</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Angehalten</translation>
    </message>
    <message>
        <source>Open a node&apos;s dialog, or pick values</source>
        <translation>Einen Knotendialog öffnen oder Werte wählen</translation>
    </message>
    <message>
        <source>No values picked</source>
        <translation>Keine Werte gewählt</translation>
    </message>
    <message numerus="yes">
        <source>%n values</source>
        <translation>
            <numerusform>%n Wert</numerusform>
            <numerusform>%n Werte</numerusform>
        </translation>
    </message>
    <message>
        <source>Instrument %1, saved %2</source>
        <translation>Gerät %1, gespeichert %2</translation>
    </message>
    <message>
        <source>%1: the picture could not be made</source>
        <translation>%1: das Bild konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Save picture</source>
        <translation>Bild speichern</translation>
    </message>
    <message>
        <source>PNG pictures (*.png)</source>
        <translation>PNG-Bilder (*.png)</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
</context>
<context>
    <name>Print</name>
    <message>
        <source>Calibration HV Unit</source>
        <translation>Kalibrierung HV-Einheit</translation>
    </message>
    <message>
        <source>SN: </source>
        <translation>SN: </translation>
    </message>
    <message>
        <source>Printer is still busy</source>
        <translation>Drucker ist noch belegt</translation>
    </message>
    <message>
        <source>Print failed</source>
        <translation>Drucken fehlgeschlagen</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Drucker</translation>
    </message>
    <message>
        <source>Print is running</source>
        <translation>Druck läuft</translation>
    </message>
</context>
<context>
    <name>PrintActions</name>
    <message>
        <source>the module printed nothing within %1 s</source>
        <translation>das Modul hat innerhalb von %1 s nichts gedruckt</translation>
    </message>
    <message>
        <source>the print failed: %1</source>
        <translation>der Druck ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>the print failed (result %1)</source>
        <translation>der Druck ist fehlgeschlagen (Ergebnis %1)</translation>
    </message>
    <message>
        <source>%1 is a folder, not a file</source>
        <translation>%1 ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>cannot read the printed file %1</source>
        <translation>die gedruckte Datei %1 kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>printed to %1</source>
        <translation>gedruckt nach %1</translation>
    </message>
    <message>
        <source>the Info window has no print button (service mode off?)</source>
        <translation>das Info-Fenster hat keine Drucktaste (Servicemodus aus?)</translation>
    </message>
    <message>
        <source>the module handed the print to no stick</source>
        <translation>das Modul hat den Druck an keinen Stick übergeben</translation>
    </message>
</context>
<context>
    <name>PrintOutput</name>
    <message>
        <source>cannot create the print folder %1</source>
        <translation>der Druckordner %1 kann nicht angelegt werden</translation>
    </message>
</context>
<context>
    <name>ProfilePanel</name>
    <message>
        <source>yes</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>no</source>
        <translation>nein</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Network type</source>
        <translation>Netzwerktyp</translation>
    </message>
    <message>
        <source>Hardware</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>HV DC control</source>
        <translation>HV-DC-Steuerung</translation>
    </message>
    <message>
        <source>Adapter</source>
        <translation>Adapter</translation>
    </message>
    <message>
        <source>HV level %1, high power %2, 60 kV/25 uF %3</source>
        <translation>HV-Stufe %1, Hochleistung %2, 60 kV/25 uF %3</translation>
    </message>
    <message>
        <source>Memory file</source>
        <translation>Speicherdatei</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Knoten</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Versions</source>
        <translation>Versionen</translation>
    </message>
    <message>
        <source>Switch</source>
        <translation>Wechseln</translation>
    </message>
    <message>
        <source>Shuts the module down and starts it again on the chosen instrument, with that instrument&apos;s own node memory file.</source>
        <translation>Fährt das Modul herunter und startet es auf dem gewählten Gerät neu, mit dessen eigener Knotenspeicherdatei.</translation>
    </message>
    <message>
        <source>Simulated faults</source>
        <translation>Simulierte Fehler</translation>
    </message>
    <message>
        <source>Refuse writes</source>
        <translation>Schreiben ablehnen</translation>
    </message>
    <message>
        <source>Every write is answered as not taken and the node keeps its value.</source>
        <translation>Jedes Schreiben wird als nicht übernommen beantwortet, der Knoten behält seinen Wert.</translation>
    </message>
    <message>
        <source>Lose answers</source>
        <translation>Antworten verlieren</translation>
    </message>
    <message>
        <source>This share of the answers to polls never comes.</source>
        <translation>Dieser Anteil der Antworten auf Abfragen kommt nie an.</translation>
    </message>
    <message>
        <source>Short answers</source>
        <translation>Kurze Antworten</translation>
    </message>
    <message>
        <source>The answers of this variable come with bytes missing at their end.</source>
        <translation>Den Antworten dieser Variablen fehlen Bytes am Ende.</translation>
    </message>
    <message>
        <source>Latency</source>
        <translation>Verzögerung</translation>
    </message>
    <message>
        <source>Every answer waits this long.</source>
        <translation>Jede Antwort wartet so lange.</translation>
    </message>
    <message>
        <source>Writes are refused whatever is chosen here: %1</source>
        <translation>Schreiben wird abgelehnt, gleich was hier gewählt ist: %1</translation>
    </message>
    <message>
        <source>Switch the instrument</source>
        <translation>Gerät wechseln</translation>
    </message>
    <message>
        <source>A calibration session is open. Switching to instrument %1 switches calibration mode off and ends the session. Switch the instrument?</source>
        <translation>Eine Kalibriersitzung ist offen. Der Wechsel zu Gerät %1 schaltet den Kalibriermodus aus und beendet die Sitzung. Gerät wechseln?</translation>
    </message>
    <message>
        <source>The instrument was not switched:
%1</source>
        <translation>Das Gerät wurde nicht gewechselt:
%1</translation>
    </message>
</context>
<context>
    <name>RecordsLocation</name>
    <message>
        <source>--records &quot;%1&quot; is neither a file path nor a PostgreSQL connection: %2</source>
        <translation>--records &quot;%1&quot; ist weder ein Dateipfad noch eine PostgreSQL-Verbindung: %2</translation>
    </message>
    <message>
        <source>--records is empty: give a file path or a PostgreSQL connection</source>
        <translation>--records ist leer: geben Sie einen Dateipfad oder eine PostgreSQL-Verbindung an</translation>
    </message>
    <message>
        <source>the port &quot;%1&quot; is not a number from 1 to 65535</source>
        <translation>der Port &quot;%1&quot; ist keine Zahl von 1 bis 65535</translation>
    </message>
    <message>
        <source>unknown key &quot;%1&quot;</source>
        <translation>unbekannter Schlüssel &quot;%1&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a database this program knows (postgresql:// or a file path)</source>
        <translation>&quot;%1&quot; ist keine Datenbank, die dieses Programm kennt (postgresql:// oder ein Dateipfad)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; in the query is not key=value</source>
        <translation>&quot;%1&quot; im Query-Teil ist nicht key=value</translation>
    </message>
    <message>
        <source>it names no database (postgresql://host/DATABASE)</source>
        <translation>sie nennt keine Datenbank (postgresql://host/DATABASE)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not key=value</source>
        <translation>&quot;%1&quot; ist nicht key=value</translation>
    </message>
    <message>
        <source>the value of %1 has no closing quote</source>
        <translation>dem Wert von %1 fehlt das schließende Anführungszeichen</translation>
    </message>
    <message>
        <source>it names no host (host=...)</source>
        <translation>sie nennt keinen Host (host=...)</translation>
    </message>
    <message>
        <source>it names no database (dbname=...)</source>
        <translation>sie nennt keine Datenbank (dbname=...)</translation>
    </message>
    <message>
        <source>no calibration history</source>
        <translation>keine Kalibrierhistorie</translation>
    </message>
    <message>
        <source>the login name</source>
        <translation>Anmeldename</translation>
    </message>
    <message>
        <source>PostgreSQL database %1 on %2 as %3</source>
        <translation>PostgreSQL-Datenbank %1 auf %2 als %3</translation>
    </message>
</context>
<context>
    <name>RunSteps</name>
    <message>
        <source>the instrument gave no answer within %1 s</source>
        <translation>das Gerät hat innerhalb von %1 s nicht geantwortet</translation>
    </message>
    <message>
        <source>the instrument did not answer in full: %1</source>
        <translation>das Gerät hat nicht vollständig geantwortet: %1</translation>
    </message>
    <message>
        <source>cannot create the folder of %1</source>
        <translation>der Ordner von %1 kann nicht angelegt werden</translation>
    </message>
    <message>
        <source>the node did not take it: the write to %1 was refused</source>
        <translation>der Knoten hat nicht übernommen: der Schreibvorgang an %1 wurde abgelehnt</translation>
    </message>
    <message>
        <source>no calibration session, so nothing is changed: %1</source>
        <translation>keine Kalibriersitzung, daher wird nichts geändert: %1</translation>
    </message>
    <message>
        <source>the service menu has no calibration toggle</source>
        <translation>das Servicemenü hat keinen Kalibrierschalter</translation>
    </message>
    <message>
        <source>calibration mode did not switch on</source>
        <translation>der Kalibriermodus hat sich nicht eingeschaltet</translation>
    </message>
    <message>
        <source>calibration mode did not switch off again</source>
        <translation>der Kalibriermodus hat sich nicht wieder ausgeschaltet</translation>
    </message>
    <message>
        <source>there is no window for the &quot;%1&quot; dialog</source>
        <translation>es gibt kein Fenster für den Dialog &quot;%1&quot;</translation>
    </message>
    <message>
        <source>the service menu of %1 has no &quot;%2&quot;</source>
        <translation>das Servicemenü von %1 hat kein &quot;%2&quot;</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is disabled in the service menu</source>
        <translation>&quot;%1&quot; ist im Servicemenü gesperrt</translation>
    </message>
    <message>
        <source>&quot;%1&quot; opened no dialog</source>
        <translation>&quot;%1&quot; hat keinen Dialog geöffnet</translation>
    </message>
    <message>
        <source>the Info window has no &quot;Load from USB-Stick&quot;</source>
        <translation>das Info-Fenster hat kein &quot;Load from USB-Stick&quot;</translation>
    </message>
    <message>
        <source>&quot;Load from USB-Stick&quot; did not ask the stick module</source>
        <translation>&quot;Load from USB-Stick&quot; hat das Stick-Modul nicht gefragt</translation>
    </message>
    <message>
        <source>cannot take a picture for %1</source>
        <translation>für %1 kann kein Bild aufgenommen werden</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>%1 kann nicht geschrieben werden</translation>
    </message>
    <message>
        <source>screenshot %1</source>
        <translation>Bildschirmfoto %1</translation>
    </message>
</context>
<context>
    <name>ServiceLogPanel</name>
    <message>
        <source>File: %1</source>
        <translation>Datei: %1</translation>
    </message>
</context>
<context>
    <name>SessionDrift</name>
    <message>
        <source>no limits given</source>
        <translation>keine Grenzen angegeben</translation>
    </message>
    <message>
        <source>no earlier calibration of this instrument in the history</source>
        <translation>keine frühere Kalibrierung dieses Geräts in der Historie</translation>
    </message>
    <message>
        <source>no change passes a limit</source>
        <translation>keine Änderung überschreitet eine Grenze</translation>
    </message>
    <message>
        <source>the history could not be read: %1</source>
        <translation>die Historie konnte nicht gelesen werden: %1</translation>
    </message>
</context>
<context>
    <name>SessionPanel</name>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>As found</source>
        <translation>Vorgefunden</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Changed only</source>
        <translation>Nur geänderte</translation>
    </message>
    <message>
        <source>Revert to as-found</source>
        <translation>Vorgefundenes wiederherstellen</translation>
    </message>
    <message>
        <source>Session report...</source>
        <translation>Sitzungsbericht...</translation>
    </message>
    <message>
        <source>As left</source>
        <translation>Hinterlassen</translation>
    </message>
    <message>
        <source>No session yet: it opens when Calibration is switched on.</source>
        <translation>Noch keine Sitzung: sie beginnt, wenn die Kalibrierung eingeschaltet wird.</translation>
    </message>
    <message>
        <source>open since %1</source>
        <translation>offen seit %1</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>%1 bis %2</translation>
    </message>
    <message>
        <source>Session by %1, %2: %3 of %4 values changed</source>
        <translation>Sitzung von %1, %2: %3 von %4 Werten geändert</translation>
    </message>
    <message>
        <source>Journal file: %1</source>
        <translation>Journaldatei: %1</translation>
    </message>
    <message>
        <source>Every value is as it was found.</source>
        <translation>Jeder Wert ist wie vorgefunden.</translation>
    </message>
    <message>
        <source>Values that differ from those found at %1: %2.
Write the values found back to the nodes?</source>
        <translation>Werte, die von den um %1 vorgefundenen abweichen: %2.
Die vorgefundenen Werte in die Knoten zurückschreiben?</translation>
    </message>
    <message>
        <source>The values were not all written back:
%1</source>
        <translation>Nicht alle Werte wurden zurückgeschrieben:
%1</translation>
    </message>
    <message>
        <source>Session report</source>
        <translation>Sitzungsbericht</translation>
    </message>
    <message>
        <source>PDF (*.pdf)</source>
        <translation>PDF (*.pdf)</translation>
    </message>
    <message>
        <source>Report saved: %1</source>
        <translation>Bericht gespeichert: %1</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>The node refused the latest write and kept this value.</source>
        <translation>Der Knoten hat den letzten Schreibvorgang abgelehnt und diesen Wert behalten.</translation>
    </message>
    <message numerus="yes">
        <source>; %n refused by the node</source>
        <translation>
            <numerusform>; %n vom Knoten abgelehnt</numerusform>
            <numerusform>; %n vom Knoten abgelehnt</numerusform>
        </translation>
    </message>
    <message>
        <source>; not read: %1</source>
        <translation>; nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Find a key</source>
        <translation>Schlüssel suchen</translation>
    </message>
    <message>
        <source>Show bytes</source>
        <translation>Bytes zeigen</translation>
    </message>
    <message>
        <source>Each write&apos;s variable and bytes under its values</source>
        <translation>Variable und Bytes jedes Schreibvorgangs unter seinen Werten</translation>
    </message>
    <message>
        <source>%1
Journal: %2</source>
        <translation>%1
Journal: %2</translation>
    </message>
</context>
<context>
    <name>SessionRecord</name>
    <message>
        <source>start</source>
        <comment>kind of a session journal entry</comment>
        <translation>Beginn</translation>
    </message>
    <message>
        <source>end</source>
        <comment>kind of a session journal entry</comment>
        <translation>Ende</translation>
    </message>
    <message>
        <source>log</source>
        <comment>kind of a session journal entry</comment>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>write</source>
        <comment>kind of a session journal entry</comment>
        <translation>Schreiben</translation>
    </message>
    <message>
        <source>outcome</source>
        <comment>kind of a session journal entry</comment>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>module</source>
        <comment>kind of a session journal entry</comment>
        <translation>Modul</translation>
    </message>
    <message>
        <source>answer</source>
        <comment>kind of a session journal entry</comment>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>revert</source>
        <comment>kind of a session journal entry</comment>
        <translation>Wiederherstellen</translation>
    </message>
</context>
<context>
    <name>SessionReport</name>
    <message>
        <source>Calibration session report</source>
        <translation>Bericht der Kalibriersitzung</translation>
    </message>
    <message>
        <source>still open</source>
        <translation>noch offen</translation>
    </message>
    <message>
        <source>Profile</source>
        <translation>Profil</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>Beschreibung</translation>
    </message>
    <message>
        <source>Hardware version</source>
        <translation>Hardwareversion</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
    <message>
        <source>none</source>
        <translation>keine</translation>
    </message>
    <message>
        <source>User</source>
        <translation>Benutzer</translation>
    </message>
    <message>
        <source>Started</source>
        <translation>Begonnen</translation>
    </message>
    <message>
        <source>Ended</source>
        <translation>Beendet</translation>
    </message>
    <message>
        <source>Journal file</source>
        <translation>Journaldatei</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Werte</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>As found</source>
        <translation>Vorgefunden</translation>
    </message>
    <message>
        <source>As left</source>
        <translation>Hinterlassen</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Differenz</translation>
    </message>
    <message>
        <source>Changed</source>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>not read</source>
        <translation>nicht gelesen</translation>
    </message>
    <message>
        <source>refused</source>
        <translation>abgelehnt</translation>
    </message>
    <message>
        <source>No values</source>
        <translation>Keine Werte</translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n values changed</source>
        <translation>
            <numerusform>%1 von %n Wert geändert</numerusform>
            <numerusform>%1 von %n Werten geändert</numerusform>
        </translation>
    </message>
    <message>
        <source>Refused by the node, which kept its value: %1</source>
        <translation>Vom Knoten abgelehnt, der seinen Wert behielt: %1</translation>
    </message>
    <message>
        <source>Not read at the start: %1</source>
        <translation>Zu Beginn nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Not read at the end: %1</source>
        <translation>Am Ende nicht gelesen: %1</translation>
    </message>
    <message>
        <source>Journal</source>
        <translation>Journal</translation>
    </message>
    <message>
        <source>No entries</source>
        <translation>Keine Einträge</translation>
    </message>
    <message>
        <source>Calibration session %1</source>
        <translation>Kalibriersitzung %1</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Seite %1 von %2</translation>
    </message>
    <message>
        <source>cannot write %1: the PDF could not be drawn</source>
        <translation>%1 kann nicht geschrieben werden: das PDF ließ sich nicht zeichnen</translation>
    </message>
    <message>
        <source>Drift since the last calibration</source>
        <translation>Drift seit der letzten Kalibrierung</translation>
    </message>
    <message>
        <source>%1 (last calibration %2)</source>
        <translation>%1 (letzte Kalibrierung %2)</translation>
    </message>
    <message>
        <source>Last calibration</source>
        <translation>Letzte Kalibrierung</translation>
    </message>
    <message>
        <source>Then</source>
        <translation>Damals</translation>
    </message>
    <message>
        <source>Now</source>
        <translation>Jetzt</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Änderung</translation>
    </message>
    <message>
        <source>Limit</source>
        <translation>Grenze</translation>
    </message>
</context>
<context>
    <name>StatePanel</name>
    <message>
        <source> kV</source>
        <translation> kV</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>HV ready</source>
        <translation>HV bereit</translation>
    </message>
    <message>
        <source>Voltage</source>
        <translation>Spannung</translation>
    </message>
    <message>
        <source>voltage %1 kV</source>
        <translation>Spannung %1 kV</translation>
    </message>
    <message>
        <source>state %1</source>
        <translation>Zustand %1</translation>
    </message>
    <message>
        <source>VLF U-nom: nothing missing</source>
        <translation>VLF U-nom: nichts fehlt</translation>
    </message>
    <message>
        <source>VLF U-nom waits for
%1</source>
        <translation>VLF U-nom wartet auf
%1</translation>
    </message>
    <message>
        <source>Row edits: step %1 opens the 1st</source>
        <translation>Zeilenfelder: Schritt %1 öffnet das 1.</translation>
    </message>
    <message>
        <source>Row edits: step %1 opens the 2nd</source>
        <translation>Zeilenfelder: Schritt %1 öffnet das 2.</translation>
    </message>
    <message>
        <source>Row edits: 1st at %1, 2nd at %2</source>
        <translation>Zeilenfelder: 1. bei %1, 2. bei %2</translation>
    </message>
</context>
<context>
    <name>StickChooser</name>
    <message>
        <source>Load from USB stick</source>
        <translation>Vom USB-Stick laden</translation>
    </message>
    <message>
        <source>No calibration file (*.xml) on the stick %1.</source>
        <translation>Keine Kalibrierdatei (*.xml) auf dem Stick %1.</translation>
    </message>
    <message>
        <source>Calibration files on the stick %1:</source>
        <translation>Kalibrierdateien auf dem Stick %1:</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>Module</source>
        <translation>Modul</translation>
    </message>
    <message>
        <source>takes it</source>
        <translation>nimmt sie an</translation>
    </message>
    <message>
        <source>refuses it</source>
        <translation>weist sie ab</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>Schlüssel</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>The instrument does not hold this value; the module passes it over.</source>
        <translation>Das Gerät führt diesen Wert nicht; das Modul übergeht ihn.</translation>
    </message>
</context>
<context>
    <name>StickFileReader</name>
    <message>
        <source>names an encoding this reader does not know (%1)</source>
        <translation>nennt eine Kodierung, die dieser Leser nicht kennt (%1)</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>ist nicht lesbar: %1</translation>
    </message>
    <message>
        <source>is too large to be a calibration file</source>
        <translation>ist zu groß für eine Kalibrierdatei</translation>
    </message>
    <message>
        <source>is not valid %1 text</source>
        <translation>ist kein gültiger %1-Text</translation>
    </message>
    <message>
        <source>cannot read %1: no such file</source>
        <translation>%1 kann nicht gelesen werden: die Datei gibt es nicht</translation>
    </message>
    <message>
        <source>cannot read %1: not a regular file</source>
        <translation>%1 kann nicht gelesen werden: keine reguläre Datei</translation>
    </message>
    <message>
        <source>%1 is too large to be a calibration file</source>
        <translation>%1 ist zu groß für eine Kalibrierdatei</translation>
    </message>
    <message>
        <source>cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>does not fit in the memory left to read it (%1 bytes)</source>
        <translation>passt nicht in den verbleibenden Speicher (%1 Bytes)</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>a file and why it cannot be read</comment>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>StickModule</name>
    <message>
        <source>the module is not running</source>
        <translation>das Modul läuft nicht</translation>
    </message>
</context>
<context>
    <name>StickPreview</name>
    <message>
        <source>&quot;%1&quot; = %2 (line %3) is outside what its field holds, %4 to %5</source>
        <translation>„%1“ = %2 (Zeile %3) liegt außerhalb dessen, was sein Feld fasst: %4 bis %5</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>the file is cut short: its document ends unfinished at line %1</source>
        <translation>die Datei ist abgeschnitten: ihr Dokument endet unvollständig in Zeile %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); the instrument does not hold it</source>
        <translation>„%1“ steht mehrfach in der Datei (Zeilen %2); das Gerät führt diesen Wert nicht</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); the module offers %3</source>
        <translation>„%1“ steht mehrfach in der Datei (Zeilen %2); das Modul bietet %3 an</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is given more than once (lines %2); each time as the instrument holds it</source>
        <translation>„%1“ steht mehrfach in der Datei (Zeilen %2); jedes Mal mit dem Wert des Geräts</translation>
    </message>
    <message>
        <source>The module will take it: nothing differs, so there is nothing to load.</source>
        <translation>Das Modul nimmt sie an: nichts weicht ab, es gibt also nichts zu laden.</translation>
    </message>
    <message>
        <source>The module will take it and offer each value that differs.</source>
        <translation>Das Modul nimmt sie an und bietet jeden abweichenden Wert einzeln an.</translation>
    </message>
    <message>
        <source>The module will refuse it and show nothing: %1.</source>
        <translation>Das Modul weist sie ab und zeigt nichts an: %1.</translation>
    </message>
    <message>
        <source>The module will refuse it with &quot;Invalid file&quot; and load nothing: %1.</source>
        <translation>Das Modul weist sie mit &quot;Invalid file&quot; ab und lädt nichts: %1.</translation>
    </message>
    <message>
        <source>The stick module cannot read it, so the module never sees it: %1.</source>
        <translation>Das Stick-Modul kann sie nicht lesen, das Modul bekommt sie also nie zu sehen: %1.</translation>
    </message>
    <message>
        <source>differ: %1, equal: %2, not held by the instrument: %3</source>
        <translation>abweichend: %1, gleich: %2, im Gerät nicht vorhanden: %3</translation>
    </message>
    <message>
        <source>%1 against the instrument (key: instrument -&gt; file):</source>
        <translation>%1 im Vergleich mit dem Gerät (Schlüssel: Gerät -&gt; Datei):</translation>
    </message>
</context>
<context>
    <name>TrafficPanel</name>
    <message>
        <source>Registrations</source>
        <translation>Anmeldungen</translation>
    </message>
    <message>
        <source>Polls</source>
        <translation>Abfragen</translation>
    </message>
    <message>
        <source>Answers</source>
        <translation>Antworten</translation>
    </message>
    <message>
        <source>Measurements</source>
        <translation>Messwerte</translation>
    </message>
    <message>
        <source>Writes</source>
        <translation>Schreibvorgänge</translation>
    </message>
    <message>
        <source>Module status</source>
        <translation>Modulstatus</translation>
    </message>
    <message>
        <source>Other modules</source>
        <translation>Andere Module</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Dir</source>
        <translation>Ri.</translation>
    </message>
    <message>
        <source>Node</source>
        <translation>Knoten</translation>
    </message>
    <message>
        <source>Index</source>
        <translation>Index</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Art</translation>
    </message>
    <message>
        <source>Bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Anzeigen</translation>
    </message>
    <message>
        <source>The measurement values that stream while a dialog is open</source>
        <translation>Die Messwerte, die laufend kommen, solange ein Dialog offen ist</translation>
    </message>
    <message>
        <source>all nodes</source>
        <translation>alle Knoten</translation>
    </message>
    <message>
        <source>Follow</source>
        <translation>Mitlaufen</translation>
    </message>
    <message>
        <source>Keep the newest row in view</source>
        <translation>Die neueste Zeile sichtbar halten</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Leeren</translation>
    </message>
    <message>
        <source>on</source>
        <translation>ein</translation>
    </message>
    <message>
        <source>off</source>
        <translation>aus</translation>
    </message>
    <message>
        <source>measurement</source>
        <translation>Messwert</translation>
    </message>
    <message>
        <source>other module</source>
        <translation>anderes Modul</translation>
    </message>
    <message>
        <source>node %1</source>
        <translation>Knoten %1</translation>
    </message>
    <message numerus="yes">
        <source>%n rows</source>
        <translation>
            <numerusform>%n Zeile</numerusform>
            <numerusform>%n Zeilen</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of %n rows</source>
        <translation>
            <numerusform>%1 von %n Zeile</numerusform>
            <numerusform>%1 von %n Zeilen</numerusform>
        </translation>
    </message>
    <message>
        <source>Everything</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Writes only</source>
        <translation>Nur Schreibvorgänge</translation>
    </message>
    <message>
        <source>All but measurements</source>
        <translation>Alles außer Messwerten</translation>
    </message>
    <message>
        <source>Values</source>
        <translation>Werte</translation>
    </message>
</context>
<context>
    <name>ValueActions</name>
    <message>
        <source>%1 (node %2) NV 0x%3</source>
        <translation>%1 (Knoten %2) NV 0x%3</translation>
    </message>
    <message numerus="yes">
        <source>exported %n values to %1</source>
        <translation>
            <numerusform>%n Wert nach %1 exportiert</numerusform>
            <numerusform>%n Werte nach %1 exportiert</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 is empty, not a calibration file</source>
        <translation>%1 ist leer, keine Kalibrierdatei</translation>
    </message>
    <message>
        <source>%1 is not a calibration file (the module refused it)</source>
        <translation>%1 ist keine Kalibrierdatei (das Modul hat sie abgelehnt)</translation>
    </message>
    <message>
        <source>%1: the module says &quot;%2&quot;</source>
        <translation>%1: das Modul meldet &quot;%2&quot;</translation>
    </message>
    <message>
        <source>nothing to load from %1</source>
        <translation>nichts zu laden aus %1</translation>
    </message>
    <message>
        <source>loaded %1</source>
        <translation>geladen: %1</translation>
    </message>
    <message>
        <source>%1 = %2 (holds %3)</source>
        <translation>%1 = %2 (hält %3)</translation>
    </message>
    <message>
        <source>%1 = %2 (keeps %3)</source>
        <translation>%1 = %2 (behält %3)</translation>
    </message>
    <message>
        <source>not loaded, the module offers no write for it: %1</source>
        <translation>nicht geladen, das Modul bietet dafür keinen Schreibvorgang an: %1</translation>
    </message>
    <message>
        <source>the node did not take it: %1</source>
        <translation>der Knoten hat nicht übernommen: %1</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: unknown key &apos;%2&apos;</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: unbekannter Schlüssel &apos;%2&apos;</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: &apos;%2&apos; is not a whole number</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: &apos;%2&apos; ist keine ganze Zahl</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: out of its range %2 to %3, nothing written</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: außerhalb des Bereichs %2 bis %3, nichts geschrieben</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module refused the value (%2), nothing written</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: das Modul hat den Wert abgelehnt (%2), nichts geschrieben</translation>
    </message>
    <message>
        <source>no dialog</source>
        <translation>kein Dialog</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: &apos;%2&apos; is not held by this instrument (%3), nothing written</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: dieses Gerät (%3) führt &apos;%2&apos; nicht, nichts geschrieben</translation>
    </message>
    <message>
        <source>set %1 = %2 (the node held it already)</source>
        <translation>gesetzt: %1 = %2 (der Knoten hatte den Wert schon)</translation>
    </message>
    <message>
        <source>set %1 = %2</source>
        <translation>gesetzt: %1 = %2</translation>
    </message>
    <message>
        <source>nothing</source>
        <translation>nichts</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module offers no write for %2 on this instrument, nothing sent; the node holds %3</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: das Modul bietet auf diesem Gerät keinen Schreibvorgang für %2 an, nichts gesendet; der Knoten hält %3</translation>
    </message>
    <message>
        <source>cannot set &apos;%1&apos;: the module sent the node its record unchanged, nothing written; the node holds %2</source>
        <translation>&apos;%1&apos; kann nicht gesetzt werden: das Modul hat dem Knoten seinen Datensatz unverändert gesendet, nichts geschrieben; der Knoten hält %2</translation>
    </message>
    <message>
        <source>the node did not take it: a write for %1 = %2 went out, the node holds %3</source>
        <translation>der Knoten hat nicht übernommen: ein Schreibvorgang für %1 = %2 ging hinaus, der Knoten hält %3</translation>
    </message>
    <message>
        <source>--revert: no calibration session is open; it opens with the first action that changes the instrument</source>
        <translation>--revert: keine Kalibriersitzung ist offen; sie beginnt mit der ersten Aktion, die das Gerät verändert</translation>
    </message>
    <message>
        <source>revert to as-found: %1</source>
        <translation>Vorgefundenes wiederherstellen: %1</translation>
    </message>
    <message>
        <source>revert to as-found: the nodes hold other values for %1</source>
        <translation>Vorgefundenes wiederherstellen: die Knoten halten andere Werte für %1</translation>
    </message>
    <message>
        <source>%1 held %2, holds %3</source>
        <translation>%1 hielt %2, hält %3</translation>
    </message>
    <message numerus="yes">
        <source>reverted to the %n values found</source>
        <translation>
            <numerusform>auf den %n vorgefundenen Wert zurückgesetzt</numerusform>
            <numerusform>auf die %n vorgefundenen Werte zurückgesetzt</numerusform>
        </translation>
    </message>
    <message>
        <source>, not exactly: %1; the module writes back what it shows, so what a record held beyond that (a count between two of the steps it shows) comes back rounded</source>
        <translation>, nicht genau: %1; das Modul schreibt zurück, was es anzeigt, daher kommt, was ein Datensatz darüber hinaus hielt (ein Zählerstand zwischen zwei angezeigten Stufen), gerundet zurück</translation>
    </message>
</context>
<context>
    <name>WorkbenchLanguage</name>
    <message>
        <source>Qt&apos;s own buttons and file dialogs stay in English: %1 is not in %2 (Debian package qttranslations5-l10n)</source>
        <translation>Die Schaltflächen und Dateidialoge von Qt selbst bleiben englisch: %1 fehlt in %2 (Debian-Paket qttranslations5-l10n)</translation>
    </message>
</context>
<context>
    <name>WorkbenchWindow</name>
    <message>
        <source>The workbench cannot start:
%1</source>
        <translation>Die Werkbank kann nicht starten:
%1</translation>
    </message>
    <message>
        <source>LON calibration workbench - %1</source>
        <translation>LON-Kalibrier-Werkbank - %1</translation>
    </message>
    <message>
        <source>Service menu &quot;/lon&quot;: switch Calibration on, then open a node&apos;s dialog.</source>
        <translation>Servicemenü &quot;/lon&quot;: Kalibrierung einschalten, dann den Dialog eines Knotens öffnen.</translation>
    </message>
    <message>
        <source>LON traffic</source>
        <translation>LON-Verkehr</translation>
    </message>
    <message>
        <source>Service log</source>
        <translation>Serviceprotokoll</translation>
    </message>
    <message>
        <source>Host parameters</source>
        <translation>Host-Parameter</translation>
    </message>
    <message>
        <source>State machine</source>
        <translation>Zustandsautomat</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Other modules</source>
        <translation>Andere Module</translation>
    </message>
    <message>
        <source>Session</source>
        <translation>Sitzung</translation>
    </message>
    <message>
        <source>Prints go to %1</source>
        <translation>Drucke gehen nach %1</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>Ordner öffnen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Printed %1 to %2</source>
        <translation>%1 nach %2 gedruckt</translation>
    </message>
    <message>
        <source>Load from USB stick</source>
        <translation>Vom USB-Stick laden</translation>
    </message>
    <message>
        <source>Relax mode</source>
        <translation>Relax-Modus</translation>
    </message>
    <message>
        <source>Relax mode switches calibration mode off and ends the calibration session. Switch relax mode on?</source>
        <translation>Der Relax-Modus schaltet den Kalibriermodus aus und beendet die Kalibriersitzung. Relax-Modus einschalten?</translation>
    </message>
    <message>
        <source>Close the workbench</source>
        <translation>Workbench schließen</translation>
    </message>
    <message>
        <source>A calibration session is open. Closing switches calibration mode off and ends the session. Close the workbench?</source>
        <translation>Eine Kalibriersitzung ist offen. Beim Schließen wird der Kalibriermodus ausgeschaltet und die Sitzung beendet. Workbench schließen?</translation>
    </message>
    <message>
        <source>Live plot</source>
        <translation>Live-Verlauf</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historie</translation>
    </message>
</context>
</TS>
