<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>StringTable</name>
    <message>
        <source>Drive: </source>
        <comment>141</comment>
        <translation>Laufwerk: </translation>
    </message>
    <message>
        <source>Media type: </source>
        <comment>142</comment>
        <translation>Medientyp: </translation>
    </message>
    <message>
        <source>Size: </source>
        <comment>143</comment>
        <translation>Größe: </translation>
    </message>
    <message>
        <source>Serial number: </source>
        <comment>144</comment>
        <translation>Seriennummer: </translation>
    </message>
    <message>
        <source>File system: </source>
        <comment>145</comment>
        <translation>Dateisystem: </translation>
    </message>
    <message>
        <source>Free space: </source>
        <comment>146</comment>
        <translation>Freier Speicher: </translation>
    </message>
    <message>
        <source>Failed to open drive.
Please use &quot;Search lost partitions&quot; option.</source>
        <comment>147</comment>
        <translation>Das Laufwerk konnte nicht geöffnet werden.
Bitte verwenden Sie die Option „Verlorene Partitionen suchen“.</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>148</comment>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Velmora Undelete</source>
        <comment>150</comment>
        <translation>Velmora Undelete</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <comment>151</comment>
        <translation>&amp;Anhalten</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <comment>152</comment>
        <translation>&amp;Stopp</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>156</comment>
        <translation>Status</translation>
    </message>
    <message>
        <source>Process completed</source>
        <comment>157</comment>
        <translation>Vorgang abgeschlossen</translation>
    </message>
    <message>
        <source>Time Elapsed</source>
        <comment>158</comment>
        <translation>Verstrichene Zeit</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>160</comment>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>161</comment>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>162</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Failed to create IWbemLocator object</source>
        <comment>163</comment>
        <translation>Das IWbemLocator-Objekt konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Could not connect.</source>
        <comment>164</comment>
        <translation>Keine Verbindung möglich.</translation>
    </message>
    <message>
        <source>Could not set proxy blanket.</source>
        <comment>165</comment>
        <translation>Die Proxy-Sicherheit konnte nicht festgelegt werden.</translation>
    </message>
    <message>
        <source>My Computer</source>
        <comment>166</comment>
        <translation>Arbeitsplatz</translation>
    </message>
    <message>
        <source>Failed to retrieve logical drives</source>
        <comment>167</comment>
        <translation>Die logischen Laufwerke konnten nicht abgerufen werden</translation>
    </message>
    <message>
        <source>&amp;Refresh Drives</source>
        <comment>168</comment>
        <translation>&amp;Neu einlesen</translation>
    </message>
    <message>
        <source>Please wait, disk scanning may take several seconds to few hours. Estimated scan time depends upon type of scan selected and media (size, speed and physical condition of storage media). 

At any instance you can press [STOP] button to stop the scan.</source>
        <comment>169</comment>
        <translation>Bitte warten Sie. Das Durchsuchen des Datenträgers kann einige Sekunden bis einige Stunden dauern. Die geschätzte Dauer hängt von der gewählten Art der Suche und vom Datenträger ab (Größe, Geschwindigkeit und physischer Zustand des Speichermediums). 

Sie können die Suche jederzeit mit der Schaltfläche [STOPP] beenden.</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>172</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>Size</source>
        <comment>173</comment>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Access Date</source>
        <comment>174</comment>
        <translation>Letzter Zugriff</translation>
    </message>
    <message>
        <source>No item to display in this view</source>
        <comment>175</comment>
        <translation>In dieser Ansicht gibt es nichts anzuzeigen</translation>
    </message>
    <message>
        <source>&amp;Save </source>
        <comment>176</comment>
        <translation>&amp;Speichern </translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <comment>177</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Saving Options</source>
        <comment>178</comment>
        <translation>Speicheroptionen</translation>
    </message>
    <message>
        <source>Burn data to CD/DVD</source>
        <comment>179</comment>
        <translation>Auf CD/DVD brennen</translation>
    </message>
    <message>
        <source>Save data to local drive</source>
        <comment>180</comment>
        <translation>Auf lokalem Laufwerk speichern</translation>
    </message>
    <message>
        <source>&amp;Compress Data</source>
        <comment>181</comment>
        <translation>Daten &amp;komprimieren</translation>
    </message>
    <message>
        <source>&amp;Local Drives</source>
        <comment>182</comment>
        <translation>&amp;Lokale Laufwerke</translation>
    </message>
    <message>
        <source>&amp;CD/DVD Burning Devices</source>
        <comment>183</comment>
        <translation>&amp;CD/DVD-Brenner</translation>
    </message>
    <message>
        <source>Root</source>
        <comment>184</comment>
        <translation>Stamm</translation>
    </message>
    <message>
        <source>Please wait, this process may take several seconds to few hours. Estimated time to save data depends upon data selected, speed and physical condition of destination disk drive.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>185</comment>
        <translation>Bitte warten Sie. Dieser Vorgang kann einige Sekunden bis einige Stunden dauern. Wie lange das Speichern dauert, hängt von den ausgewählten Daten sowie von der Geschwindigkeit und dem physischen Zustand des Ziellaufwerks ab.

Sie können den Vorgang jederzeit mit der Schaltfläche [Stopp] beenden.</translation>
    </message>
    <message>
        <source>Failed to create zip file</source>
        <comment>186</comment>
        <translation>Die ZIP-Datei konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Please wait, Velmora Undelete is burning data to %1. This process may take few minutes to complete.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>187</comment>
        <translation>Bitte warten Sie, Velmora Undelete brennt die Daten auf %1. Dieser Vorgang kann einige Minuten dauern.

Sie können den Vorgang jederzeit mit der Schaltfläche [Stopp] beenden.</translation>
    </message>
    <message>
        <source>Please wait, Velmora Undelete is burning data to %1.This process may take few minutes to complete.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>188</comment>
        <translation>Bitte warten Sie, Velmora Undelete brennt die Daten auf %1. Dieser Vorgang kann einige Minuten dauern.

Sie können den Vorgang jederzeit mit der Schaltfläche [Stopp] beenden.</translation>
    </message>
    <message>
        <source>Please insert higher capacity CD/DVD</source>
        <comment>189</comment>
        <translation>Bitte legen Sie eine CD/DVD mit größerer Kapazität ein</translation>
    </message>
    <message>
        <source>Please insert media and try again</source>
        <comment>190</comment>
        <translation>Bitte legen Sie ein Medium ein und versuchen Sie es erneut</translation>
    </message>
    <message>
        <source>Please insert writable media</source>
        <comment>191</comment>
        <translation>Bitte legen Sie ein beschreibbares Medium ein</translation>
    </message>
    <message>
        <source>&amp;Find what</source>
        <comment>192</comment>
        <translation>&amp;Name:</translation>
    </message>
    <message>
        <source>&amp;Search Now</source>
        <comment>193</comment>
        <translation>&amp;Jetzt suchen</translation>
    </message>
    <message>
        <source>&amp;Match case</source>
        <comment>194</comment>
        <translation>&amp;Groß-/Kleinschreibung</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <comment>195</comment>
        <translation>G&amp;röße</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <comment>196</comment>
        <translation>&amp;Datum</translation>
    </message>
    <message>
        <source>Find </source>
        <comment>197</comment>
        <translation>Suchen </translation>
    </message>
    <message>
        <source>Saving operation completed successfully</source>
        <comment>198</comment>
        <translation>Der Speichervorgang wurde erfolgreich abgeschlossen</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <comment>200</comment>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <comment>201</comment>
        <translation>&amp;Fortsetzen</translation>
    </message>
    <message>
        <source>Do you want to stop the %1 process?</source>
        <comment>202</comment>
        <translation>Möchten Sie das %1 beenden?</translation>
    </message>
    <message>
        <source>Reading file system attributes</source>
        <comment>203</comment>
        <translation>Dateisystemattribute werden gelesen</translation>
    </message>
    <message>
        <source>Selected Partition: %1!s!

File System: %2!s!

Partition Size: %3!s!</source>
        <comment>204</comment>
        <translation>Gewählte Partition: %1!s!

Dateisystem: %2!s!

Partitionsgröße: %3!s!</translation>
    </message>
    <message>
        <source>&amp;Ignore these file types before saving</source>
        <comment>206</comment>
        <translation>Diese Dateitypen beim Speichern &amp;ignorieren</translation>
    </message>
    <message>
        <source>&amp;Add to list</source>
        <comment>207</comment>
        <translation>&amp;Hinzufügen</translation>
    </message>
    <message>
        <source>Text box is empty or entered file type already exists</source>
        <comment>208</comment>
        <translation>Das Textfeld ist leer, oder der eingegebene Dateityp ist bereits vorhanden</translation>
    </message>
    <message>
        <source>&amp;View List</source>
        <comment>209</comment>
        <translation>Liste &amp;anzeigen</translation>
    </message>
    <message>
        <source>&amp;File types to exclude:</source>
        <comment>210</comment>
        <translation>&amp;Ausgeschlossene Typen:</translation>
    </message>
    <message>
        <source>Excluded File Types</source>
        <comment>211</comment>
        <translation>Ausgeschlossene Dateitypen</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <comment>212</comment>
        <translation>Liste l&amp;eeren</translation>
    </message>
    <message>
        <source>&amp;Search lost partitions</source>
        <comment>213</comment>
        <translation>Verlorene &amp;Partitionen suchen</translation>
    </message>
    <message>
        <source>Select physical disk to search lost partitions</source>
        <comment>214</comment>
        <translation>Datenträger für die Partitionssuche wählen</translation>
    </message>
    <message>
        <source>Physical Disk</source>
        <comment>215</comment>
        <translation>Festplatte</translation>
    </message>
    <message>
        <source>Searching for lost partitions</source>
        <comment>216</comment>
        <translation>Verlorene Partitionen werden gesucht</translation>
    </message>
    <message>
        <source>Saving recovered data to %1</source>
        <comment>217</comment>
        <translation>Die wiederhergestellten Daten werden in %1 gespeichert</translation>
    </message>
    <message>
        <source>Total %1 of data in %2!u! file(s) and %3!u! folder(s)</source>
        <comment>218</comment>
        <translation>Insgesamt %1 an Daten in %2!u! Datei(en) und %3!u! Ordner(n)</translation>
    </message>
    <message>
        <source>Lost partitions search</source>
        <comment>219</comment>
        <translation>Suche nach verlorenen Partitionen</translation>
    </message>
    <message>
        <source>Scanning is in progress</source>
        <comment>220</comment>
        <translation>Das Durchsuchen läuft</translation>
    </message>
    <message>
        <source>Scanning completed</source>
        <comment>221</comment>
        <translation>Das Durchsuchen ist abgeschlossen</translation>
    </message>
    <message>
        <source>Saving is in progress</source>
        <comment>223</comment>
        <translation>Das Speichern läuft</translation>
    </message>
    <message>
        <source>Saving operation completed</source>
        <comment>224</comment>
        <translation>Der Speichervorgang ist abgeschlossen</translation>
    </message>
    <message>
        <source>Burning data</source>
        <comment>225</comment>
        <translation>Daten werden gebrannt</translation>
    </message>
    <message>
        <source>Burning operation completed. Finalizing optical media</source>
        <comment>226</comment>
        <translation>Der Brennvorgang ist abgeschlossen. Das optische Medium wird abgeschlossen</translation>
    </message>
    <message>
        <source>Writing cache</source>
        <comment>227</comment>
        <translation>Zwischenspeicher wird geschrieben</translation>
    </message>
    <message>
        <source>Compressing and saving data</source>
        <comment>228</comment>
        <translation>Daten werden komprimiert und gespeichert</translation>
    </message>
    <message>
        <source>Burning compressed data</source>
        <comment>229</comment>
        <translation>Komprimierte Daten werden gebrannt</translation>
    </message>
    <message>
        <source>Total File(s)      : [%1!u!]</source>
        <comment>230</comment>
        <translation>Dateien gesamt     : [%1!u!]</translation>
    </message>
    <message>
        <source>Selected File(s)      : [%1!u!]</source>
        <comment>231</comment>
        <translation>Ausgewählte Dateien     : [%1!u!]</translation>
    </message>
    <message>
        <source>Total Folder(s) : [%1!u!]</source>
        <comment>232</comment>
        <translation>Ordner gesamt : [%1!u!]</translation>
    </message>
    <message>
        <source>Selected Folder(s) : [%1!u!]</source>
        <comment>233</comment>
        <translation>Ausgewählte Ordner : [%1!u!]</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <comment>234</comment>
        <translation>&amp;Zurück</translation>
    </message>
    <message>
        <source>File size too large to preview</source>
        <comment>235</comment>
        <translation>Die Datei ist zu groß für eine Vorschau</translation>
    </message>
    <message>
        <source>Find Next (F3)</source>
        <comment>236</comment>
        <translation>Weitersuchen (F3)</translation>
    </message>
    <message>
        <source>Please ensure that you are not saving data to
the same location from where you are recovering. 

Saving data to the same location would result in
permanent data loss.

Do you want to continue?</source>
        <comment>237</comment>
        <translation>Bitte stellen Sie sicher, dass Sie die Daten nicht an
derselben Stelle speichern, von der Sie sie wiederherstellen. 

Das Speichern an derselben Stelle würde zu
endgültigem Datenverlust führen.

Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Populating tree structure</source>
        <comment>238</comment>
        <translation>Die Baumstruktur wird aufgebaut</translation>
    </message>
    <message>
        <source>Select drive to save temporary cache</source>
        <comment>239</comment>
        <translation>Laufwerk für den Zwischenspeicher</translation>
    </message>
    <message>
        <source>Total Data        :</source>
        <comment>240</comment>
        <translation>Daten gesamt        :</translation>
    </message>
    <message>
        <source>Selected Data        :</source>
        <comment>241</comment>
        <translation>Ausgewählte Daten        :</translation>
    </message>
    <message>
        <source>Find (Ctrl + F)</source>
        <comment>243</comment>
        <translation>Suchen (Strg + F)</translation>
    </message>
    <message>
        <source>Failed to write in destination disk</source>
        <comment>244</comment>
        <translation>Auf das Ziellaufwerk konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Please enter file extension length less then or equals to 219 characters</source>
        <comment>245</comment>
        <translation>Bitte geben Sie eine Dateierweiterung mit höchstens 219 Zeichen ein</translation>
    </message>
    <message>
        <source>A file extension cannot contain following characters:
\/ : * ? &quot; &lt; &gt; |</source>
        <comment>246</comment>
        <translation>Eine Dateierweiterung darf folgende Zeichen nicht enthalten:
\/ : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>Please ensure that you are not using the same location
to store cache from where you are recovering data.

Using the same location to store cache would result in
permanent data loss.

Do you want to continue?</source>
        <comment>247</comment>
        <translation>Bitte stellen Sie sicher, dass Sie den Zwischenspeicher nicht
an derselben Stelle ablegen, von der Sie Daten wiederherstellen.

Den Zwischenspeicher an derselben Stelle abzulegen, würde zu
endgültigem Datenverlust führen.

Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Select Logical &amp;Drive</source>
        <comment>248</comment>
        <translation>&amp;Logisches Laufwerk wählen</translation>
    </message>
    <message>
        <source>Welcome to Velmora Undelete.

Choose the drive that held the deleted files: click the box in front of its name, or select it and press Space. Then press Next to scan it.

To work on a disk image file, press &quot;Open disk image...&quot;. If the drive is missing or cannot be opened, try &quot;Search lost partitions&quot;.</source>
        <comment>249</comment>
        <translation>Willkommen bei Velmora Undelete.

Wählen Sie das Laufwerk, auf dem die gelöschten Dateien lagen: Klicken Sie auf das Kästchen vor seinem Namen, oder markieren Sie es und drücken Sie die Leertaste. Drücken Sie dann „Weiter“, um es zu durchsuchen.

Um mit einer Abbilddatei zu arbeiten, drücken Sie „Abbild öffnen...“. Fehlt das Laufwerk oder lässt es sich nicht öffnen, versuchen Sie „Verlorene Partitionen suchen“.</translation>
    </message>
    <message>
        <source>Double click on file to preview</source>
        <comment>250</comment>
        <translation>Doppelklicken Sie auf eine Datei, um die Vorschau zu sehen</translation>
    </message>
    <message>
        <source>e.g. filename*.* or *.ext</source>
        <comment>251</comment>
        <translation>z. B. dateiname*.* oder *.erw</translation>
    </message>
    <message>
        <source>Enter extension e.g. doc</source>
        <comment>252</comment>
        <translation>Erweiterung eingeben, z. B. doc</translation>
    </message>
    <message>
        <source>Search for lost partition(s) completed.

Found %1!d! logical drive(s).

After pressing &quot;OK&quot; you will see a list of
found logical drives, select the logical drive
from which you want to recover data.</source>
        <comment>253</comment>
        <translation>Die Suche nach verlorenen Partitionen ist abgeschlossen.

%1!d! logische(s) Laufwerk(e) gefunden.

Nachdem Sie „OK“ gedrückt haben, sehen Sie eine Liste
der gefundenen logischen Laufwerke. Wählen Sie das
logische Laufwerk, von dem Sie Daten wiederherstellen möchten.</translation>
    </message>
    <message>
        <source>&amp;View existing partitions</source>
        <comment>254</comment>
        <translation>Vorhandene &amp;Partitionen anzeigen</translation>
    </message>
    <message>
        <source>These are the logical drives the search found on the disk.

Choose one: click the box in front of its name, or select it and press Space. Then press Next to scan it; every file on it is listed, not only the deleted ones.

Press &quot;View existing partitions&quot; to go back to the drives of this computer.</source>
        <comment>255</comment>
        <translation>Dies sind die logischen Laufwerke, die die Suche auf dem Datenträger gefunden hat.

Wählen Sie eines: Klicken Sie auf das Kästchen vor seinem Namen, oder markieren Sie es und drücken Sie die Leertaste. Drücken Sie dann „Weiter“, um es zu durchsuchen; jede Datei darauf wird aufgeführt, nicht nur die gelöschten.

Drücken Sie „Vorhandene Partitionen anzeigen“, um zu den Laufwerken dieses Computers zurückzukehren.</translation>
    </message>
    <message>
        <source>Saving operation completed successfully.
You need unzip tool to decompress
recovered archive(s).</source>
        <comment>257</comment>
        <translation>Der Speichervorgang wurde erfolgreich abgeschlossen.
Zum Entpacken der wiederhergestellten
Archive brauchen Sie ein Entpackprogramm.</translation>
    </message>
    <message>
        <source>Logical drive is severely corrupted, unable
to process drive. Please contact support.</source>
        <comment>258</comment>
        <translation>Das logische Laufwerk ist schwer beschädigt und
kann nicht verarbeitet werden. Bitte wenden Sie sich an den Support.</translation>
    </message>
    <message>
        <source>Please insert blank media</source>
        <comment>259</comment>
        <translation>Bitte legen Sie ein leeres Medium ein</translation>
    </message>
    <message>
        <source>Burning failed: the data could not be written to the CD/DVD.</source>
        <comment>262</comment>
        <translation>Brennen fehlgeschlagen: Die Daten konnten nicht auf die CD/DVD geschrieben werden.</translation>
    </message>
    <message>
        <source>The CD/DVD recorder is not ready. Nothing was written to the disc.</source>
        <comment>263</comment>
        <translation>Der CD/DVD-Brenner ist nicht bereit. Es wurde nichts auf die Disc geschrieben.</translation>
    </message>
    <message>
        <source>Burning operation completed successfully</source>
        <comment>264</comment>
        <translation>Der Brennvorgang wurde erfolgreich abgeschlossen</translation>
    </message>
    <message>
        <source>Saving operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were saved as zeros.</source>
        <comment>280</comment>
        <translation>Der Speichervorgang ist abgeschlossen, aber %1 Datei(en) konnten nicht vollständig gelesen werden.
Die nicht lesbaren Teile wurden als Nullen gespeichert.</translation>
    </message>
    <message>
        <source>Saving operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were saved as zeros.
You need unzip tool to decompress
recovered archive(s).</source>
        <comment>281</comment>
        <translation>Der Speichervorgang ist abgeschlossen, aber %1 Datei(en) konnten nicht vollständig gelesen werden.
Die nicht lesbaren Teile wurden als Nullen gespeichert.
Zum Entpacken der wiederhergestellten
Archive brauchen Sie ein Entpackprogramm.</translation>
    </message>
    <message>
        <source>This is an exFAT volume, which Velmora Undelete does not read.</source>
        <comment>287</comment>
        <translation>Dies ist ein exFAT-Datenträger, den Velmora Undelete nicht liest.</translation>
    </message>
    <message>
        <source>This volume&apos;s sectors are %1 bytes long; Velmora Undelete reads sectors of 512, 1024, 2048 and 4096 bytes.</source>
        <comment>288</comment>
        <translation>Die Sektoren dieses Datenträgers sind %1 Byte lang; Velmora Undelete liest Sektoren mit 512, 1024, 2048 und 4096 Byte.</translation>
    </message>
    <message>
        <source>Failed to open drive.</source>
        <comment>289</comment>
        <translation>Das Laufwerk konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>No FAT or NTFS boot sector was found.</source>
        <comment>290</comment>
        <translation>Es wurde kein FAT- oder NTFS-Bootsektor gefunden.</translation>
    </message>
    <message>
        <source>This is an %1 file system, which Velmora Undelete does not read.</source>
        <comment>291</comment>
        <translation>Dies ist ein %1-Dateisystem, das Velmora Undelete nicht liest.</translation>
    </message>
    <message>
        <source>This is a %1 file system, which Velmora Undelete does not read.</source>
        <comment>292</comment>
        <translation>Dies ist ein %1-Dateisystem, das Velmora Undelete nicht liest.</translation>
    </message>
    <message>
        <source>Time remaining</source>
        <comment>300</comment>
        <translation>Verbleibende Zeit</translation>
    </message>
    <message>
        <source>Condition</source>
        <comment>301</comment>
        <translation>Zustand</translation>
    </message>
    <message>
        <source>Intact</source>
        <comment>302</comment>
        <translation>Unversehrt</translation>
    </message>
    <message>
        <source>Partial</source>
        <comment>303</comment>
        <translation>Teilweise</translation>
    </message>
    <message>
        <source>Overwritten</source>
        <comment>304</comment>
        <translation>Überschrieben</translation>
    </message>
    <message>
        <source>Live</source>
        <comment>305</comment>
        <translation>Vorhanden</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>306</comment>
        <translation>Unbekannt</translation>
    </message>
    <message>
        <source>Intact: the clusters that held this file are all still free, so it should come back whole.</source>
        <comment>307</comment>
        <translation>Unversehrt: Die Cluster dieser Datei sind alle noch frei, sie sollte also vollständig zurückkommen.</translation>
    </message>
    <message>
        <source>Partial: other files now use some of the clusters that held this file; parts of the copy may hold their data.</source>
        <comment>308</comment>
        <translation>Teilweise: Andere Dateien belegen inzwischen einige Cluster dieser Datei; Teile der Kopie können deren Daten enthalten.</translation>
    </message>
    <message>
        <source>Overwritten: another file now uses the first cluster that held this file; the copy will most likely not be the lost file.</source>
        <comment>309</comment>
        <translation>Überschrieben: Eine andere Datei belegt inzwischen den ersten Cluster dieser Datei; die Kopie ist höchstwahrscheinlich nicht die verlorene Datei.</translation>
    </message>
    <message>
        <source>Live: this file is not deleted.</source>
        <comment>310</comment>
        <translation>Vorhanden: Diese Datei ist nicht gelöscht.</translation>
    </message>
    <message>
        <source>Unknown: whether the clusters that held this file are still free cannot be told.</source>
        <comment>311</comment>
        <translation>Unbekannt: Ob die Cluster dieser Datei noch frei sind, lässt sich nicht feststellen.</translation>
    </message>
    <message>
        <source>%1 file(s) could not be packed into the archives because their paths are too long for a ZIP entry.
They were left uncompressed in their folders below:</source>
        <comment>320</comment>
        <translation>%1 Datei(en) konnten nicht in die Archive gepackt werden, weil ihre Pfade für einen ZIP-Eintrag zu lang sind.
Sie liegen unkomprimiert in ihren Ordnern unter:</translation>
    </message>
    <message>
        <source>Burning operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were burned as zeros.</source>
        <comment>321</comment>
        <translation>Der Brennvorgang ist abgeschlossen, aber %1 Datei(en) konnten nicht vollständig gelesen werden.
Die nicht lesbaren Teile wurden als Nullen gebrannt.</translation>
    </message>
    <message>
        <source>Velmora Undelete already running.
Please close the running instance first.</source>
        <comment>1000</comment>
        <translation>Velmora Undelete läuft bereits.
Bitte schließen Sie zuerst die laufende Instanz.</translation>
    </message>
    <message>
        <source>Failed to load Velmora Undelete</source>
        <comment>1001</comment>
        <translation>Velmora Undelete konnte nicht geladen werden</translation>
    </message>
    <message>
        <source>%1 is in the way of the lock that keeps a second copy from running: it is not a file of this user&apos;s own. Remove it, or set XDG_RUNTIME_DIR to a folder of your own.</source>
        <comment>1090</comment>
        <translation>%1 versperrt die Sperre, die einen zweiten Start verhindert: Es ist keine eigene Datei dieses Benutzers. Entfernen Sie es, oder setzen Sie XDG_RUNTIME_DIR auf einen eigenen Ordner.</translation>
    </message>
    <message>
        <source>Loading drive list</source>
        <comment>1002</comment>
        <translation>Die Laufwerksliste wird geladen</translation>
    </message>
    <message>
        <source>Local Disk (%1)  %2</source>
        <comment>1005</comment>
        <translation>Lokaler Datenträger (%1)  %2</translation>
    </message>
    <message>
        <source>&amp;Open disk image...</source>
        <comment>1006</comment>
        <translation>Abbild ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>Open disk image</source>
        <comment>1007</comment>
        <translation>Datenträgerabbild öffnen</translation>
    </message>
    <message>
        <source>Disk images (*.img *.dd *.raw *.bin *.ima *.vfd *.dsk *.iso *.001 *.000 *.aa *.E01 *.e01 *.Ex01 *.ex01 *.vmdk *.VMDK *.vhd *.VHD *.vhdx *.VHDX *.qcow2 *.qcow *.QCOW2);;All files (*)</source>
        <comment>1008</comment>
        <translation>Datenträgerabbilder (*.img *.dd *.raw *.bin *.ima *.vfd *.dsk *.iso *.001 *.000 *.aa *.E01 *.e01 *.Ex01 *.ex01 *.vmdk *.VMDK *.vhd *.VHD *.vhdx *.VHDX *.qcow2 *.qcow *.QCOW2);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <comment>1009</comment>
        <translation>&amp;Weiter</translation>
    </message>
    <message>
        <source>Reading a disk device needs permission, and the system service that grants it (udisks2) is not available.</source>
        <comment>1010</comment>
        <translation>Zum Lesen eines Datenträgers ist eine Berechtigung nötig, und der Systemdienst, der sie erteilt (udisks2), ist nicht verfügbar.</translation>
    </message>
    <message>
        <source>The request to read the device was refused.</source>
        <comment>1011</comment>
        <translation>Die Anfrage, das Gerät zu lesen, wurde abgelehnt.</translation>
    </message>
    <message>
        <source>Run Velmora Undelete as root, or ask your administrator to add you to the &quot;disk&quot; group and log in again.</source>
        <comment>1012</comment>
        <translation>Starten Sie Velmora Undelete als root, oder bitten Sie Ihren Administrator, Sie in die Gruppe „disk“ aufzunehmen, und melden Sie sich neu an.</translation>
    </message>
    <message>
        <source>Disk image file</source>
        <comment>1013</comment>
        <translation>Datenträgerabbild-Datei</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <comment>1200</comment>
        <translation>&amp;Vorschau</translation>
    </message>
    <message>
        <source>&amp;Select Item</source>
        <comment>1201</comment>
        <translation>Element &amp;auswählen</translation>
    </message>
    <message>
        <source>&amp;Deselect Item</source>
        <comment>1202</comment>
        <translation>Element ab&amp;wählen</translation>
    </message>
    <message>
        <source>Search item not found</source>
        <comment>1203</comment>
        <translation>Das gesuchte Element wurde nicht gefunden</translation>
    </message>
    <message>
        <source>Please provide file size in KB.</source>
        <comment>1204</comment>
        <translation>Bitte geben Sie die Dateigröße in KB an.</translation>
    </message>
    <message>
        <source>Please provide file size in range 1 KB to 4 GB.</source>
        <comment>1205</comment>
        <translation>Bitte geben Sie eine Dateigröße zwischen 1 KB und 4 GB an.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>1206</comment>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Options&gt;&gt;</source>
        <comment>1207</comment>
        <translation>Optionen&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;Options</source>
        <comment>1208</comment>
        <translation>&lt;&lt;Optionen</translation>
    </message>
    <message>
        <source>At most</source>
        <comment>1209</comment>
        <translation>Höchstens</translation>
    </message>
    <message>
        <source>At least</source>
        <comment>1210</comment>
        <translation>Mindestens</translation>
    </message>
    <message>
        <source>KB</source>
        <comment>1211</comment>
        <translation>KB</translation>
    </message>
    <message>
        <source>Last Accessed Date</source>
        <comment>1212</comment>
        <translation>Letzter Zugriff</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <comment>1213</comment>
        <translation>Erstellungsdatum</translation>
    </message>
    <message>
        <source>from</source>
        <comment>1214</comment>
        <translation>von</translation>
    </message>
    <message>
        <source>to</source>
        <comment>1215</comment>
        <translation>bis</translation>
    </message>
    <message>
        <source>Please Wait. Loading Image file...</source>
        <comment>1216</comment>
        <translation>Bitte warten. Die Bilddatei wird geladen...</translation>
    </message>
    <message>
        <source>Drawing Failed...</source>
        <comment>1217</comment>
        <translation>Zeichnen fehlgeschlagen...</translation>
    </message>
    <message>
        <source>This picture is not previewed: its copy of %1 would be larger than the 256 MB a preview may take.</source>
        <comment>1218</comment>
        <translation>Dieses Bild wird nicht angezeigt: Seine Kopie von %1 wäre größer als die 256 MB, die eine Vorschau belegen darf.</translation>
    </message>
    <message>
        <source>This picture is not previewed: its copy of %1 would not fit in the %2 free in the temporary folder %3.</source>
        <comment>1219</comment>
        <translation>Dieses Bild wird nicht angezeigt: Seine Kopie von %1 passt nicht in die %2, die im temporären Ordner %3 frei sind.</translation>
    </message>
    <message>
        <source>Modified</source>
        <comment>1220</comment>
        <translation>Geändert</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <comment>1300</comment>
        <translation>Ordner wählen...</translation>
    </message>
    <message>
        <source>Home folder (%1)</source>
        <comment>1301</comment>
        <translation>Persönlicher Ordner (%1)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>1302</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <comment>1303</comment>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Rename</source>
        <comment>1304</comment>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>filename too long. Please provide new filename.</source>
        <comment>1305</comment>
        <translation>Der Dateiname ist zu lang. Bitte geben Sie einen neuen Dateinamen an.</translation>
    </message>
    <message>
        <source>&amp;New name</source>
        <comment>1306</comment>
        <translation>&amp;Neuer Name</translation>
    </message>
    <message>
        <source>Choose the folder to save the recovered data in</source>
        <comment>1307</comment>
        <translation>Wählen Sie den Ordner, in dem die wiederhergestellten Daten gespeichert werden</translation>
    </message>
    <message>
        <source>No recorder found</source>
        <comment>1308</comment>
        <translation>Kein Brenner gefunden</translation>
    </message>
    <message>
        <source>Image file...</source>
        <comment>1309</comment>
        <translation>Abbilddatei...</translation>
    </message>
    <message>
        <source>Write the disc to an ISO image file</source>
        <comment>1310</comment>
        <translation>Die Disc in eine ISO-Abbilddatei schreiben</translation>
    </message>
    <message>
        <source>ISO images (*.iso);;All files (*)</source>
        <comment>1311</comment>
        <translation>ISO-Abbilder (*.iso);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The destination folder %1 disappeared during the save. The save was stopped.</source>
        <comment>1312</comment>
        <translation>Der Zielordner %1 ist während des Speicherns verschwunden. Das Speichern wurde beendet.</translation>
    </message>
    <message>
        <source>%1 name(s) were refused by the destination and saved under safe names:</source>
        <comment>1313</comment>
        <translation>%1 Name(n) wurden vom Ziel abgelehnt und unter sicheren Namen gespeichert:</translation>
    </message>
    <message>
        <source>%1 could not be saved: the destination refuses its name.</source>
        <comment>1314</comment>
        <translation>%1 konnte nicht gespeichert werden: Das Ziel lehnt den Namen ab.</translation>
    </message>
    <message>
        <source>The file cut short was removed: %1</source>
        <comment>1315</comment>
        <translation>Die unvollständige Datei wurde entfernt: %1</translation>
    </message>
    <message>
        <source>The save was stopped before it completed: %1 file(s) were saved.</source>
        <comment>1316</comment>
        <translation>Das Speichern wurde vor dem Abschluss beendet: %1 Datei(en) wurden gespeichert.</translation>
    </message>
    <message>
        <source>The burn was stopped before it completed.</source>
        <comment>1317</comment>
        <translation>Das Brennen wurde vor dem Abschluss beendet.</translation>
    </message>
    <message>
        <source>%1 is the source the files are recovered from. The image cannot be written over it: choose another file.</source>
        <comment>1318</comment>
        <translation>%1 ist die Quelle, aus der die Dateien wiederhergestellt werden. Das Abbild kann nicht darüber geschrieben werden: Wählen Sie eine andere Datei.</translation>
    </message>
    <message>
        <source>%1 is not an ISO image, and it is never written over. Choose a new file, or an ISO image to add a session to.</source>
        <comment>1319</comment>
        <translation>%1 ist kein ISO-Abbild und wird niemals überschrieben. Wählen Sie eine neue Datei oder ein ISO-Abbild, an das eine Sitzung angehängt werden soll.</translation>
    </message>
    <message>
        <source>The selected data (%1) is more than the destination has free (%2). The save stops when the destination is full, and the files saved until then are kept. Save anyway?</source>
        <comment>1330</comment>
        <translation>Die ausgewählten Daten (%1) sind mehr, als auf dem Ziel frei ist (%2). Das Speichern endet, wenn das Ziel voll ist; die bis dahin gespeicherten Dateien bleiben erhalten. Trotzdem speichern?</translation>
    </message>
    <message>
        <source>the destination is full</source>
        <comment>1331</comment>
        <translation>das Ziel ist voll</translation>
    </message>
    <message>
        <source>The files saved so far are kept in %1.</source>
        <comment>1332</comment>
        <translation>Die bisher gespeicherten Dateien liegen in %1.</translation>
    </message>
    <message>
        <source>Exit without saving the ticked items?</source>
        <comment>1340</comment>
        <translation>Beenden, ohne die angehakten Elemente zu speichern?</translation>
    </message>
    <message>
        <source>Progress</source>
        <comment>1341</comment>
        <translation>Fortschritt</translation>
    </message>
    <message>
        <source>Progress animation</source>
        <comment>1342</comment>
        <translation>Fortschrittsanimation</translation>
    </message>
    <message>
        <source>Folders</source>
        <comment>1343</comment>
        <translation>Ordner</translation>
    </message>
    <message>
        <source>Contents of the selected folder</source>
        <comment>1344</comment>
        <translation>Inhalt des ausgewählten Ordners</translation>
    </message>
    <message>
        <source>&amp;Characters</source>
        <comment>1350</comment>
        <translation>&amp;Zeichen</translation>
    </message>
    <message>
        <source>&amp;Hex</source>
        <comment>1351</comment>
        <translation>&amp;Hex</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <comment>1352</comment>
        <translation>&amp;Text</translation>
    </message>
    <message>
        <source>This picture is damaged: only the part that could be read is shown.</source>
        <comment>1353</comment>
        <translation>Dieses Bild ist beschädigt: Nur der Teil, der gelesen werden konnte, wird angezeigt.</translation>
    </message>
    <message>
        <source>This %1 image could not be read.</source>
        <comment>1370</comment>
        <translation>Dieses %1-Abbild konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Its parent disk %1 was not found beside it.</source>
        <comment>1371</comment>
        <translation>Sein übergeordneter Datenträger %1 wurde daneben nicht gefunden.</translation>
    </message>
    <message>
        <source>The image is encrypted, which Velmora Undelete does not read.</source>
        <comment>1372</comment>
        <translation>Das Abbild ist verschlüsselt; Velmora Undelete liest es nicht.</translation>
    </message>
    <message>
        <source>Image format: </source>
        <comment>1373</comment>
        <translation>Abbildformat: </translation>
    </message>
    <message>
        <source>Stored MD5: </source>
        <comment>1374</comment>
        <translation>Gespeicherter MD5: </translation>
    </message>
    <message>
        <source>Stored SHA1: </source>
        <comment>1375</comment>
        <translation>Gespeicherter SHA1: </translation>
    </message>
    <message>
        <source>The rescue map %1 cannot be read: %2</source>
        <comment>1390</comment>
        <translation>Die Rettungskarte %1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: it has no line with the current position and status.</source>
        <comment>1391</comment>
        <translation>%1 ist keine Map-Datei von GNU ddrescue: Ihr fehlt die Zeile mit aktueller Position und Status.</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: line %2 is not &quot;%3&quot; (numbers in hex as 0x... or in decimal; a block&apos;s status one of ? * / - +).</source>
        <comment>1392</comment>
        <translation>%1 ist keine Map-Datei von GNU ddrescue: Zeile %2 ist nicht &quot;%3&quot; (Zahlen hexadezimal als 0x... oder dezimal; Status eines Blocks einer von ? * / - +).</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: the block on line %2 does not start where the block before it ends.</source>
        <comment>1393</comment>
        <translation>%1 ist keine Map-Datei von GNU ddrescue: Der Block in Zeile %2 beginnt nicht dort, wo der Block davor endet.</translation>
    </message>
    <message>
        <source>The rescue map %1 does not belong to %2: it marks bytes up to %3 as rescued, but the image holds only %4 bytes.</source>
        <comment>1394</comment>
        <translation>Die Rettungskarte %1 gehört nicht zu %2: Sie gibt Bytes bis %3 als gerettet an, das Abbild enthält aber nur %4 Bytes.</translation>
    </message>
    <message>
        <source>Use rescue &amp;map...</source>
        <comment>1395</comment>
        <translation>Rettungs&amp;karte verwenden...</translation>
    </message>
    <message>
        <source>Choose the GNU ddrescue map file of %1</source>
        <comment>1396</comment>
        <translation>Map-Datei von GNU ddrescue für %1 wählen</translation>
    </message>
    <message>
        <source>ddrescue map files (*.map *.mapfile *.log);;All files (*)</source>
        <comment>1397</comment>
        <translation>ddrescue-Map-Dateien (*.map *.mapfile *.log);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Rescue map: %1 (%2 % rescued; the rest is read as unreadable)</source>
        <comment>1398</comment>
        <translation>Rettungskarte: %1 (%2 % gerettet; der Rest gilt als unlesbar)</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives %1 sectors per cluster, which no FAT volume has.</source>
        <comment>1420</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt %1 Sektoren je Cluster an, was kein FAT-Datenträger hat.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives no reserved sectors, so its FAT would lie over the boot sector itself.</source>
        <comment>1421</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt keine reservierten Sektoren an, sodass seine FAT über dem Bootsektor selbst läge.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives no copy of the FAT.</source>
        <comment>1422</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt keine Kopie der FAT an.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives the media type 0x%1, which no FAT volume has.</source>
        <comment>1423</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt den Medientyp 0x%1 an, den kein FAT-Datenträger hat.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives a FAT of 0 sectors.</source>
        <comment>1424</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt eine FAT von 0 Sektoren an.</translation>
    </message>
    <message>
        <source>This FAT32 volume&apos;s boot sector gives a root folder of %1 entries, but a FAT32 volume keeps its root folder in clusters.</source>
        <comment>1425</comment>
        <translation>Der Bootsektor dieses FAT32-Datenträgers gibt einen Stammordner von %1 Einträgen an, doch ein FAT32-Datenträger hält seinen Stammordner in Clustern.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives a root folder of 0 entries, which a FAT12 or FAT16 volume cannot have.</source>
        <comment>1426</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers gibt einen Stammordner von 0 Einträgen an, den ein FAT12- oder FAT16-Datenträger nicht haben kann.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector places its FATs and root folder (%1 sectors) at or past the end of the volume (%2 sectors).</source>
        <comment>1427</comment>
        <translation>Der Bootsektor dieses FAT-Datenträgers legt seine FATs und seinen Stammordner (%1 Sektoren) an oder hinter das Ende des Datenträgers (%2 Sektoren).</translation>
    </message>
    <message>
        <source>This FAT volume has %1 clusters, a FAT32 count, but its boot sector lays it out as FAT12 or FAT16.</source>
        <comment>1428</comment>
        <translation>Dieser FAT-Datenträger hat %1 Cluster, eine FAT32-Anzahl, doch sein Bootsektor legt ihn als FAT12 oder FAT16 an.</translation>
    </message>
    <message>
        <source>This FAT%1 volume has %2 clusters, more than its FAT of %3 sectors can number.</source>
        <comment>1429</comment>
        <translation>Dieser FAT%1-Datenträger hat %2 Cluster, mehr als seine FAT von %3 Sektoren zählen kann.</translation>
    </message>
    <message>
        <source>This FAT32 volume&apos;s root folder starts at cluster %1, outside its %2 clusters.</source>
        <comment>1430</comment>
        <translation>Der Stammordner dieses FAT32-Datenträgers beginnt bei Cluster %1, außerhalb seiner %2 Cluster.</translation>
    </message>
    <message>
        <source>This FAT32 volume keeps only FAT copy %1 current, but it has %2 copies.</source>
        <comment>1432</comment>
        <translation>Dieser FAT32-Datenträger hält nur die FAT-Kopie %1 aktuell, hat aber %2 Kopien.</translation>
    </message>
    <message>
        <source>scanning</source>
        <comment>1450</comment>
        <translation>Durchsuchen</translation>
    </message>
    <message>
        <source>saving</source>
        <comment>1451</comment>
        <translation>Speichern</translation>
    </message>
    <message>
        <source>burning</source>
        <comment>1452</comment>
        <translation>Brennen</translation>
    </message>
    <message>
        <source>Line %1:</source>
        <comment>1453</comment>
        <translation>Zeile %1:</translation>
    </message>
    <message>
        <source>%1 file cannot be saved in Compressed form.
Do you want to save this in uncompressed form?</source>
        <comment>1454</comment>
        <translation>Die Datei %1 kann nicht komprimiert gespeichert werden.
Möchten Sie sie unkomprimiert speichern?</translation>
    </message>
    <message>
        <source>Error Num :%1</source>
        <comment>1455</comment>
        <translation>Fehlernummer: %1</translation>
    </message>
    <message>
        <source>the archive could not be written</source>
        <comment>1456</comment>
        <translation>das Archiv konnte nicht geschrieben werden</translation>
    </message>
    <message>
        <source>Fixed hard disk media</source>
        <comment>1457</comment>
        <translation>Festplatte (fest eingebaut)</translation>
    </message>
    <message>
        <source>Removable media</source>
        <comment>1458</comment>
        <translation>Wechselmedium</translation>
    </message>
    <message>
        <source>%1 is incomplete: %2 could not be read and are zeros.</source>
        <comment>1459</comment>
        <translation>%1 ist unvollständig: %2 konnten nicht gelesen werden und sind Nullen.</translation>
    </message>
    <message>
        <source>bytes </source>
        <comment>1460</comment>
        <translation>Die Bytes </translation>
    </message>
    <message>
        <source> and </source>
        <comment>1461</comment>
        <translation> und </translation>
    </message>
    <message>
        <source> and %1 more in %2 other ranges</source>
        <comment>1462</comment>
        <translation> und %1 weitere in %2 anderen Bereichen</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>1463</comment>
        <translation>k. A.</translation>
    </message>
    <message>
        <source>Conflict</source>
        <comment>1470</comment>
        <translation>Konflikt</translation>
    </message>
    <message>
        <source>Conflict: the clusters that held this file are free, but another deleted file claims some of the same clusters; at most one of them holds its own data there.</source>
        <comment>1471</comment>
        <translation>Konflikt: Die Cluster dieser Datei sind frei, aber eine andere gelöschte Datei beansprucht einige derselben Cluster; höchstens eine der beiden hat dort ihre eigenen Daten.</translation>
    </message>
    <message>
        <source>checked %1</source>
        <comment>1473</comment>
        <translation>geprüft als %1</translation>
    </message>
    <message>
        <source>%1 damaged at byte %2</source>
        <comment>1474</comment>
        <translation>%1 beschädigt ab Byte %2</translation>
    </message>
    <message>
        <source>not %1</source>
        <comment>1475</comment>
        <translation>kein %1</translation>
    </message>
    <message>
        <source>Intact: the content checks out by the format its name promises, so the copy should be the file whole.</source>
        <comment>1476</comment>
        <translation>Intakt: Der Inhalt besteht die Prüfung des Formats, das sein Name verspricht; die Kopie sollte die ganze Datei sein.</translation>
    </message>
    <message>
        <source>Partial: the content does not check out by the format its name promises, so parts of the copy are not this file&apos;s.</source>
        <comment>1477</comment>
        <translation>Teilweise: Der Inhalt besteht die Prüfung des Formats, das sein Name verspricht, nicht; Teile der Kopie gehören nicht zu dieser Datei.</translation>
    </message>
    <message>
        <source>Content: checked as %1 from its start to its end; it holds together.</source>
        <comment>1478</comment>
        <translation>Inhalt: als %1 vom Anfang bis zum Ende geprüft; er ist in sich schlüssig.</translation>
    </message>
    <message>
        <source>Content: checked as %1; it is damaged from byte %2 on.</source>
        <comment>1479</comment>
        <translation>Inhalt: als %1 geprüft; er ist ab Byte %2 beschädigt.</translation>
    </message>
    <message>
        <source>Content: it is not %1 data, as its name says it should be.</source>
        <comment>1480</comment>
        <translation>Inhalt: Er enthält keine %1-Daten, wie sein Name es verspricht.</translation>
    </message>
    <message>
        <source>Unknown: the clusters after this file&apos;s first one are free, but nothing on the volume shows they were this file&apos;s (it may have been in pieces), and its content could not be checked by its format.</source>
        <comment>1472</comment>
        <translation>Unbekannt: Die Cluster nach dem ersten dieser Datei sind frei, aber nichts auf dem Datenträger zeigt, dass sie zu dieser Datei gehörten (sie kann zerstückelt gewesen sein), und ihr Inhalt konnte nicht nach seinem Format geprüft werden.</translation>
    </message>
    <message>
        <source>The exFAT boot region and its backup are both damaged: the volume&apos;s layout cannot be read.</source>
        <comment>1400</comment>
        <translation>Der Bootbereich dieses exFAT-Datenträgers und seine Sicherung sind beide beschädigt: der Aufbau des Datenträgers lässt sich nicht lesen.</translation>
    </message>
    <message>
        <source>The report of the save could not be written to %1.</source>
        <comment>1610</comment>
        <translation>Der Bericht über das Speichern konnte nicht nach %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>A report must not go inside the folder the files were saved to.</source>
        <comment>1611</comment>
        <translation>Ein Bericht darf nicht in den Ordner geschrieben werden, in den die Dateien gespeichert wurden.</translation>
    </message>
    <message>
        <source>Write a report beside the saved folder</source>
        <comment>1612</comment>
        <translation>Einen Bericht neben den gespeicherten Ordner schreiben</translation>
    </message>
    <message>
        <source>Filter...</source>
        <comment>1613</comment>
        <translation>Filtern...</translation>
    </message>
    <message>
        <source>Filter the found files</source>
        <comment>1614</comment>
        <translation>Gefundene Dateien filtern</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>1615</comment>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Pictures</source>
        <comment>1616</comment>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Documents</source>
        <comment>1617</comment>
        <translation>Dokumente</translation>
    </message>
    <message>
        <source>Spreadsheets</source>
        <comment>1618</comment>
        <translation>Tabellen</translation>
    </message>
    <message>
        <source>Presentations</source>
        <comment>1619</comment>
        <translation>Präsentationen</translation>
    </message>
    <message>
        <source>Archives</source>
        <comment>1620</comment>
        <translation>Archive</translation>
    </message>
    <message>
        <source>Audio</source>
        <comment>1621</comment>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <comment>1622</comment>
        <translation>Video</translation>
    </message>
    <message>
        <source>E-mail</source>
        <comment>1623</comment>
        <translation>E-Mail</translation>
    </message>
    <message>
        <source>Other</source>
        <comment>1624</comment>
        <translation>Sonstige</translation>
    </message>
    <message>
        <source>Size at least</source>
        <comment>1625</comment>
        <translation>Größe mindestens</translation>
    </message>
    <message>
        <source>Size at most</source>
        <comment>1626</comment>
        <translation>Größe höchstens</translation>
    </message>
    <message>
        <source>Modified between</source>
        <comment>1627</comment>
        <translation>Geändert zwischen</translation>
    </message>
    <message>
        <source>and</source>
        <comment>1628</comment>
        <translation>und</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>1629</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>Show all matching files</source>
        <comment>1630</comment>
        <translation>Alle passenden Dateien anzeigen</translation>
    </message>
    <message>
        <source>%1 matching file(s)</source>
        <comment>1631</comment>
        <translation>%1 passende Datei(en)</translation>
    </message>
    <message>
        <source>Tick all shown</source>
        <comment>1632</comment>
        <translation>Alle angezeigten markieren</translation>
    </message>
    <message>
        <source>Untick all shown</source>
        <comment>1633</comment>
        <translation>Markierung aller angezeigten aufheben</translation>
    </message>
    <message>
        <source>Path</source>
        <comment>1634</comment>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>Show folders</source>
        <comment>1635</comment>
        <translation>Ordner anzeigen</translation>
    </message>
    <message>
        <source>Files of the tree that match the filter</source>
        <comment>1636</comment>
        <translation>Dateien des Baums, die zum Filter passen</translation>
    </message>
    <message>
        <source>No type is chosen: tick at least one.</source>
        <comment>1637</comment>
        <translation>Kein Typ ist gewählt: Markieren Sie mindestens einen.</translation>
    </message>
    <message>
        <source>No condition is chosen: tick at least one.</source>
        <comment>1638</comment>
        <translation>Kein Zustand ist gewählt: Markieren Sie mindestens einen.</translation>
    </message>
    <message>
        <source>The smallest size is larger than the largest.</source>
        <comment>1639</comment>
        <translation>Die kleinste Größe ist größer als die größte.</translation>
    </message>
    <message>
        <source>Filter the found files by type, size, date, condition and name</source>
        <comment>1640</comment>
        <translation>Die gefundenen Dateien nach Typ, Größe, Datum, Zustand und Name filtern</translation>
    </message>
    <message>
        <source>Searching free space for files by their content</source>
        <comment>1530</comment>
        <translation>Freier Speicher wird nach Dateien anhand ihres Inhalts durchsucht</translation>
    </message>
    <message>
        <source>Carved, checked</source>
        <comment>1531</comment>
        <translation>Ausgeschnitten, geprüft</translation>
    </message>
    <message>
        <source>Carved, checked: found by its content in free space, where no entry is left; its format&apos;s check holds from the first byte to the last.</source>
        <comment>1532</comment>
        <translation>Ausgeschnitten, geprüft: anhand des Inhalts im freien Speicher gefunden, wo kein Eintrag mehr steht; die Prüfung des Formats trägt vom ersten bis zum letzten Byte.</translation>
    </message>
    <message>
        <source>Also search free space for files by their content</source>
        <comment>1533</comment>
        <translation>Auch freien Speicher nach Inhalt durchsuchen</translation>
    </message>
    <message>
        <source>After the scan, the free space is searched for pictures, videos, documents and archives that no entry names any more (after a quick format, for example), by the signatures their formats start with.</source>
        <comment>1534</comment>
        <translation>Nach dem Scan wird der freie Speicher nach Bildern, Videos, Dokumenten und Archiven durchsucht, die kein Eintrag mehr nennt (etwa nach einer Schnellformatierung), anhand der Signaturen, mit denen ihre Formate beginnen.</translation>
    </message>
    <message>
        <source>scanning and searching free space</source>
        <comment>1535</comment>
        <translation>Scannen und Durchsuchen des freien Speichers</translation>
    </message>
    <message>
        <source>The free space is then searched for files by their content: this reads every free cluster of the volume and takes about as long as reading it whole.</source>
        <comment>1536</comment>
        <translation>Danach wird der freie Speicher nach Dateien anhand ihres Inhalts durchsucht: Dabei wird jeder freie Cluster des Datenträgers gelesen, was etwa so lange dauert, wie ihn ganz zu lesen.</translation>
    </message>
    <message>
        <source>Scanning and searching free space is in progress</source>
        <comment>1537</comment>
        <translation>Scannen und Durchsuchen des freien Speichers läuft</translation>
    </message>
    <message>
        <source>Save scan...</source>
        <comment>1570</comment>
        <translation>Suche speichern...</translation>
    </message>
    <message>
        <source>Open scan...</source>
        <comment>1571</comment>
        <translation>Suche öffnen...</translation>
    </message>
    <message>
        <source>Locate source...</source>
        <comment>1572</comment>
        <translation>Quelle suchen...</translation>
    </message>
    <message>
        <source>Saved scans (*.velmora-scan)</source>
        <comment>1573</comment>
        <translation>Gespeicherte Suchen (*.velmora-scan)</translation>
    </message>
    <message>
        <source>The scan could not be saved to %1.</source>
        <comment>1574</comment>
        <translation>Die Suche konnte nicht in %1 gespeichert werden.</translation>
    </message>
    <message>
        <source>%1 is not a saved scan.</source>
        <comment>1575</comment>
        <translation>%1 ist keine gespeicherte Suche.</translation>
    </message>
    <message>
        <source>%1 was saved by a newer version of this program (saved-scan format %2), which this version cannot read.</source>
        <comment>1576</comment>
        <translation>%1 wurde von einer neueren Version dieses Programms gespeichert (Format %2 für gespeicherte Suchen), die diese Version nicht lesen kann.</translation>
    </message>
    <message>
        <source>The saved scan %1 is damaged or incomplete and cannot be read.</source>
        <comment>1577</comment>
        <translation>Die gespeicherte Suche %1 ist beschädigt oder unvollständig und kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>The saved scan %1 could not be opened.</source>
        <comment>1578</comment>
        <translation>Die gespeicherte Suche %1 konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>The source this scan was made from is not at %1. The found files can be browsed, but not previewed or saved until the source is found.</source>
        <comment>1579</comment>
        <translation>Die Quelle, aus der diese Suche stammt, ist nicht unter %1. Die gefundenen Dateien können durchsucht, aber erst in der Vorschau gezeigt oder gespeichert werden, wenn die Quelle gefunden ist.</translation>
    </message>
    <message>
        <source>%1 is not the source this scan was made from: its size or first sectors differ. The found files can be browsed, but not previewed or saved from it.</source>
        <comment>1580</comment>
        <translation>%1 ist nicht die Quelle, aus der diese Suche stammt: Größe oder erste Sektoren weichen ab. Die gefundenen Dateien können durchsucht, aber nicht aus ihr in der Vorschau gezeigt oder gespeichert werden.</translation>
    </message>
    <message>
        <source>The scan was saved to %1.</source>
        <comment>1581</comment>
        <translation>Die Suche wurde in %1 gespeichert.</translation>
    </message>
    <message>
        <source>Save scan</source>
        <comment>1582</comment>
        <translation>Suche speichern</translation>
    </message>
    <message>
        <source>Open scan</source>
        <comment>1583</comment>
        <translation>Suche öffnen</translation>
    </message>
    <message>
        <source>Locate the source of this scan</source>
        <comment>1584</comment>
        <translation>Die Quelle dieser Suche suchen</translation>
    </message>
    <message>
        <source>The source of this scan was found at %1: the found files can be previewed and saved.</source>
        <comment>1585</comment>
        <translation>Die Quelle dieser Suche wurde unter %1 gefunden: Die gefundenen Dateien können in der Vorschau gezeigt und gespeichert werden.</translation>
    </message>
    <message>
        <source>Previews and saving need the source of this scan.</source>
        <comment>1586</comment>
        <translation>Vorschau und Speichern brauchen die Quelle dieser Suche.</translation>
    </message>
</context>
</TS>
