<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
<context>
    <name>StringTable</name>
    <message>
        <source>Drive: </source>
        <comment>141</comment>
        <translation>Lecteur : </translation>
    </message>
    <message>
        <source>Media type: </source>
        <comment>142</comment>
        <translation>Type de support : </translation>
    </message>
    <message>
        <source>Size: </source>
        <comment>143</comment>
        <translation>Taille : </translation>
    </message>
    <message>
        <source>Serial number: </source>
        <comment>144</comment>
        <translation>Numéro de série : </translation>
    </message>
    <message>
        <source>File system: </source>
        <comment>145</comment>
        <translation>Système de fichiers : </translation>
    </message>
    <message>
        <source>Free space: </source>
        <comment>146</comment>
        <translation>Espace libre : </translation>
    </message>
    <message>
        <source>Failed to open drive.
Please use &quot;Search lost partitions&quot; option.</source>
        <comment>147</comment>
        <translation>Impossible d&apos;ouvrir le lecteur.
Veuillez utiliser l&apos;option « Rechercher les partitions perdues ».</translation>
    </message>
    <message>
        <source>Error</source>
        <comment>148</comment>
        <translation>Erreur</translation>
    </message>
    <message>
        <source>Velmora Undelete</source>
        <comment>150</comment>
        <translation>Velmora Undelete</translation>
    </message>
    <message>
        <source>&amp;Pause</source>
        <comment>151</comment>
        <translation>&amp;Pause</translation>
    </message>
    <message>
        <source>&amp;Stop</source>
        <comment>152</comment>
        <translation>&amp;Arrêter</translation>
    </message>
    <message>
        <source>Status</source>
        <comment>156</comment>
        <translation>État</translation>
    </message>
    <message>
        <source>Process completed</source>
        <comment>157</comment>
        <translation>Opération terminée</translation>
    </message>
    <message>
        <source>Time Elapsed</source>
        <comment>158</comment>
        <translation>Temps écoulé</translation>
    </message>
    <message>
        <source>Help</source>
        <comment>160</comment>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Confirm</source>
        <comment>161</comment>
        <translation>Confirmation</translation>
    </message>
    <message>
        <source>Information</source>
        <comment>162</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Failed to create IWbemLocator object</source>
        <comment>163</comment>
        <translation>Impossible de créer l&apos;objet IWbemLocator</translation>
    </message>
    <message>
        <source>Could not connect.</source>
        <comment>164</comment>
        <translation>Connexion impossible.</translation>
    </message>
    <message>
        <source>Could not set proxy blanket.</source>
        <comment>165</comment>
        <translation>Impossible de définir la sécurité du proxy.</translation>
    </message>
    <message>
        <source>My Computer</source>
        <comment>166</comment>
        <translation>Poste de travail</translation>
    </message>
    <message>
        <source>Failed to retrieve logical drives</source>
        <comment>167</comment>
        <translation>Impossible de récupérer les lecteurs logiques</translation>
    </message>
    <message>
        <source>&amp;Refresh Drives</source>
        <comment>168</comment>
        <translation>&amp;Actualiser</translation>
    </message>
    <message>
        <source>Please wait, disk scanning may take several seconds to few hours. Estimated scan time depends upon type of scan selected and media (size, speed and physical condition of storage media). 

At any instance you can press [STOP] button to stop the scan.</source>
        <comment>169</comment>
        <translation>Veuillez patienter, l&apos;analyse du disque peut durer de quelques secondes à quelques heures. La durée estimée dépend du type d&apos;analyse choisi et du support (taille, vitesse et état physique du support de stockage). 

Vous pouvez à tout moment appuyer sur le bouton [ARRÊTER] pour arrêter l&apos;analyse.</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>172</comment>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Size</source>
        <comment>173</comment>
        <translation>Taille</translation>
    </message>
    <message>
        <source>Access Date</source>
        <comment>174</comment>
        <translation>Date d&apos;accès</translation>
    </message>
    <message>
        <source>No item to display in this view</source>
        <comment>175</comment>
        <translation>Aucun élément à afficher dans cette vue</translation>
    </message>
    <message>
        <source>&amp;Save </source>
        <comment>176</comment>
        <translation>&amp;Enregistrer </translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <comment>177</comment>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>Saving Options</source>
        <comment>178</comment>
        <translation>Options d&apos;enregistrement</translation>
    </message>
    <message>
        <source>Burn data to CD/DVD</source>
        <comment>179</comment>
        <translation>Graver sur CD/DVD</translation>
    </message>
    <message>
        <source>Save data to local drive</source>
        <comment>180</comment>
        <translation>Enregistrer en local</translation>
    </message>
    <message>
        <source>&amp;Compress Data</source>
        <comment>181</comment>
        <translation>&amp;Compresser</translation>
    </message>
    <message>
        <source>&amp;Local Drives</source>
        <comment>182</comment>
        <translation>&amp;Lecteurs locaux</translation>
    </message>
    <message>
        <source>&amp;CD/DVD Burning Devices</source>
        <comment>183</comment>
        <translation>&amp;Graveurs de CD/DVD</translation>
    </message>
    <message>
        <source>Root</source>
        <comment>184</comment>
        <translation>Racine</translation>
    </message>
    <message>
        <source>Please wait, this process may take several seconds to few hours. Estimated time to save data depends upon data selected, speed and physical condition of destination disk drive.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>185</comment>
        <translation>Veuillez patienter, cette opération peut durer de quelques secondes à quelques heures. La durée estimée de l&apos;enregistrement dépend des données choisies, de la vitesse et de l&apos;état physique du disque de destination.

Vous pouvez à tout moment appuyer sur le bouton [Arrêter] pour arrêter cette opération.</translation>
    </message>
    <message>
        <source>Failed to create zip file</source>
        <comment>186</comment>
        <translation>Impossible de créer le fichier ZIP</translation>
    </message>
    <message>
        <source>Please wait, Velmora Undelete is burning data to %1. This process may take few minutes to complete.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>187</comment>
        <translation>Veuillez patienter, Velmora Undelete grave les données sur %1. Cette opération peut durer quelques minutes.

Vous pouvez à tout moment appuyer sur le bouton [Arrêter] pour arrêter cette opération.</translation>
    </message>
    <message>
        <source>Please wait, Velmora Undelete is burning data to %1.This process may take few minutes to complete.

You can press [Stop] button at any instance to stop this operation.</source>
        <comment>188</comment>
        <translation>Veuillez patienter, Velmora Undelete grave les données sur %1. Cette opération peut durer quelques minutes.

Vous pouvez à tout moment appuyer sur le bouton [Arrêter] pour arrêter cette opération.</translation>
    </message>
    <message>
        <source>Please insert higher capacity CD/DVD</source>
        <comment>189</comment>
        <translation>Veuillez insérer un CD/DVD de plus grande capacité</translation>
    </message>
    <message>
        <source>Please insert media and try again</source>
        <comment>190</comment>
        <translation>Veuillez insérer un support et réessayer</translation>
    </message>
    <message>
        <source>Please insert writable media</source>
        <comment>191</comment>
        <translation>Veuillez insérer un support inscriptible</translation>
    </message>
    <message>
        <source>&amp;Find what</source>
        <comment>192</comment>
        <translation>&amp;Nom :</translation>
    </message>
    <message>
        <source>&amp;Search Now</source>
        <comment>193</comment>
        <translation>&amp;Rechercher</translation>
    </message>
    <message>
        <source>&amp;Match case</source>
        <comment>194</comment>
        <translation>Respecter la &amp;casse</translation>
    </message>
    <message>
        <source>&amp;Size</source>
        <comment>195</comment>
        <translation>&amp;Taille</translation>
    </message>
    <message>
        <source>&amp;Date</source>
        <comment>196</comment>
        <translation>&amp;Date</translation>
    </message>
    <message>
        <source>Find </source>
        <comment>197</comment>
        <translation>Rechercher </translation>
    </message>
    <message>
        <source>Saving operation completed successfully</source>
        <comment>198</comment>
        <translation>L&apos;enregistrement s&apos;est terminé avec succès</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <comment>200</comment>
        <translation>Date de création</translation>
    </message>
    <message>
        <source>&amp;Resume</source>
        <comment>201</comment>
        <translation>&amp;Reprendre</translation>
    </message>
    <message>
        <source>Do you want to stop the %1 process?</source>
        <comment>202</comment>
        <translation>Voulez-vous arrêter %1 ?</translation>
    </message>
    <message>
        <source>Reading file system attributes</source>
        <comment>203</comment>
        <translation>Lecture des attributs du système de fichiers</translation>
    </message>
    <message>
        <source>Selected Partition: %1!s!

File System: %2!s!

Partition Size: %3!s!</source>
        <comment>204</comment>
        <translation>Partition choisie : %1!s!

Système de fichiers : %2!s!

Taille de la partition : %3!s!</translation>
    </message>
    <message>
        <source>&amp;Ignore these file types before saving</source>
        <comment>206</comment>
        <translation>&amp;Ignorer ces types de fichiers à l&apos;enregistrement</translation>
    </message>
    <message>
        <source>&amp;Add to list</source>
        <comment>207</comment>
        <translation>&amp;Ajouter à la liste</translation>
    </message>
    <message>
        <source>Text box is empty or entered file type already exists</source>
        <comment>208</comment>
        <translation>La zone de texte est vide ou le type de fichier saisi existe déjà</translation>
    </message>
    <message>
        <source>&amp;View List</source>
        <comment>209</comment>
        <translation>&amp;Voir la liste</translation>
    </message>
    <message>
        <source>&amp;File types to exclude:</source>
        <comment>210</comment>
        <translation>&amp;Types de fichiers à exclure :</translation>
    </message>
    <message>
        <source>Excluded File Types</source>
        <comment>211</comment>
        <translation>Types de fichiers exclus</translation>
    </message>
    <message>
        <source>&amp;Clear List</source>
        <comment>212</comment>
        <translation>Vi&amp;der la liste</translation>
    </message>
    <message>
        <source>&amp;Search lost partitions</source>
        <comment>213</comment>
        <translation>&amp;Rechercher les partitions perdues</translation>
    </message>
    <message>
        <source>Select physical disk to search lost partitions</source>
        <comment>214</comment>
        <translation>Choisissez le disque où chercher les partitions perdues</translation>
    </message>
    <message>
        <source>Physical Disk</source>
        <comment>215</comment>
        <translation>Disque physique</translation>
    </message>
    <message>
        <source>Searching for lost partitions</source>
        <comment>216</comment>
        <translation>Recherche des partitions perdues</translation>
    </message>
    <message>
        <source>Saving recovered data to %1</source>
        <comment>217</comment>
        <translation>Enregistrement des données récupérées dans %1</translation>
    </message>
    <message>
        <source>Total %1 of data in %2!u! file(s) and %3!u! folder(s)</source>
        <comment>218</comment>
        <translation>Au total %1 de données dans %2!u! fichier(s) et %3!u! dossier(s)</translation>
    </message>
    <message>
        <source>Lost partitions search</source>
        <comment>219</comment>
        <translation>Recherche de partitions perdues</translation>
    </message>
    <message>
        <source>Scanning is in progress</source>
        <comment>220</comment>
        <translation>Analyse en cours</translation>
    </message>
    <message>
        <source>Scanning completed</source>
        <comment>221</comment>
        <translation>Analyse terminée</translation>
    </message>
    <message>
        <source>Saving is in progress</source>
        <comment>223</comment>
        <translation>Enregistrement en cours</translation>
    </message>
    <message>
        <source>Saving operation completed</source>
        <comment>224</comment>
        <translation>Enregistrement terminé</translation>
    </message>
    <message>
        <source>Burning data</source>
        <comment>225</comment>
        <translation>Gravure des données</translation>
    </message>
    <message>
        <source>Burning operation completed. Finalizing optical media</source>
        <comment>226</comment>
        <translation>Gravure terminée. Finalisation du support optique</translation>
    </message>
    <message>
        <source>Writing cache</source>
        <comment>227</comment>
        <translation>Écriture du cache</translation>
    </message>
    <message>
        <source>Compressing and saving data</source>
        <comment>228</comment>
        <translation>Compression et enregistrement des données</translation>
    </message>
    <message>
        <source>Burning compressed data</source>
        <comment>229</comment>
        <translation>Gravure des données compressées</translation>
    </message>
    <message>
        <source>Total File(s)      : [%1!u!]</source>
        <comment>230</comment>
        <translation>Fichiers au total     : [%1!u!]</translation>
    </message>
    <message>
        <source>Selected File(s)      : [%1!u!]</source>
        <comment>231</comment>
        <translation>Fichiers choisis     : [%1!u!]</translation>
    </message>
    <message>
        <source>Total Folder(s) : [%1!u!]</source>
        <comment>232</comment>
        <translation>Dossiers au total : [%1!u!]</translation>
    </message>
    <message>
        <source>Selected Folder(s) : [%1!u!]</source>
        <comment>233</comment>
        <translation>Dossiers choisis : [%1!u!]</translation>
    </message>
    <message>
        <source>&amp;Back</source>
        <comment>234</comment>
        <translation>&amp;Précédent</translation>
    </message>
    <message>
        <source>File size too large to preview</source>
        <comment>235</comment>
        <translation>Fichier trop volumineux pour l&apos;aperçu</translation>
    </message>
    <message>
        <source>Find Next (F3)</source>
        <comment>236</comment>
        <translation>Suivant (F3)</translation>
    </message>
    <message>
        <source>Please ensure that you are not saving data to
the same location from where you are recovering. 

Saving data to the same location would result in
permanent data loss.

Do you want to continue?</source>
        <comment>237</comment>
        <translation>Assurez-vous de ne pas enregistrer les données
à l&apos;emplacement d&apos;où vous les récupérez. 

Enregistrer les données au même emplacement
entraînerait une perte définitive de données.

Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Populating tree structure</source>
        <comment>238</comment>
        <translation>Construction de l&apos;arborescence</translation>
    </message>
    <message>
        <source>Select drive to save temporary cache</source>
        <comment>239</comment>
        <translation>Lecteur pour le cache temporaire</translation>
    </message>
    <message>
        <source>Total Data        :</source>
        <comment>240</comment>
        <translation>Données au total        :</translation>
    </message>
    <message>
        <source>Selected Data        :</source>
        <comment>241</comment>
        <translation>Données choisies        :</translation>
    </message>
    <message>
        <source>Find (Ctrl + F)</source>
        <comment>243</comment>
        <translation>Rechercher (Ctrl + F)</translation>
    </message>
    <message>
        <source>Failed to write in destination disk</source>
        <comment>244</comment>
        <translation>Impossible d&apos;écrire sur le disque de destination</translation>
    </message>
    <message>
        <source>Please enter file extension length less then or equals to 219 characters</source>
        <comment>245</comment>
        <translation>Veuillez saisir une extension de fichier de 219 caractères au plus</translation>
    </message>
    <message>
        <source>A file extension cannot contain following characters:
\/ : * ? &quot; &lt; &gt; |</source>
        <comment>246</comment>
        <translation>Une extension de fichier ne peut pas contenir les caractères suivants :
\/ : * ? &quot; &lt; &gt; |</translation>
    </message>
    <message>
        <source>Please ensure that you are not using the same location
to store cache from where you are recovering data.

Using the same location to store cache would result in
permanent data loss.

Do you want to continue?</source>
        <comment>247</comment>
        <translation>Assurez-vous de ne pas placer le cache à l&apos;emplacement
d&apos;où vous récupérez les données.

Placer le cache au même emplacement
entraînerait une perte définitive de données.

Voulez-vous continuer ?</translation>
    </message>
    <message>
        <source>Select Logical &amp;Drive</source>
        <comment>248</comment>
        <translation>Choisir le &amp;lecteur logique</translation>
    </message>
    <message>
        <source>Welcome to Velmora Undelete.

Choose the drive that held the deleted files: click the box in front of its name, or select it and press Space. Then press Next to scan it.

To work on a disk image file, press &quot;Open disk image...&quot;. If the drive is missing or cannot be opened, try &quot;Search lost partitions&quot;.</source>
        <comment>249</comment>
        <translation>Bienvenue dans Velmora Undelete.

Choisissez le lecteur qui contenait les fichiers supprimés : cliquez sur la case devant son nom, ou sélectionnez-le et appuyez sur Espace. Appuyez ensuite sur « Suivant » pour l&apos;analyser.

Pour travailler sur un fichier image disque, appuyez sur « Ouvrir une image... ». Si le lecteur manque ou ne peut pas être ouvert, essayez « Rechercher les partitions perdues ».</translation>
    </message>
    <message>
        <source>Double click on file to preview</source>
        <comment>250</comment>
        <translation>Double-cliquez sur un fichier pour en voir l&apos;aperçu</translation>
    </message>
    <message>
        <source>e.g. filename*.* or *.ext</source>
        <comment>251</comment>
        <translation>p. ex. nomfichier*.* ou *.ext</translation>
    </message>
    <message>
        <source>Enter extension e.g. doc</source>
        <comment>252</comment>
        <translation>Saisissez une extension, p. ex. doc</translation>
    </message>
    <message>
        <source>Search for lost partition(s) completed.

Found %1!d! logical drive(s).

After pressing &quot;OK&quot; you will see a list of
found logical drives, select the logical drive
from which you want to recover data.</source>
        <comment>253</comment>
        <translation>La recherche de partitions perdues est terminée.

%1!d! lecteur(s) logique(s) trouvé(s).

Après avoir appuyé sur « OK », vous verrez la liste
des lecteurs logiques trouvés ; choisissez le lecteur
logique dont vous voulez récupérer les données.</translation>
    </message>
    <message>
        <source>&amp;View existing partitions</source>
        <comment>254</comment>
        <translation>&amp;Voir les partitions existantes</translation>
    </message>
    <message>
        <source>These are the logical drives the search found on the disk.

Choose one: click the box in front of its name, or select it and press Space. Then press Next to scan it; every file on it is listed, not only the deleted ones.

Press &quot;View existing partitions&quot; to go back to the drives of this computer.</source>
        <comment>255</comment>
        <translation>Voici les lecteurs logiques que la recherche a trouvés sur le disque.

Choisissez-en un : cliquez sur la case devant son nom, ou sélectionnez-le et appuyez sur Espace. Appuyez ensuite sur « Suivant » pour l&apos;analyser ; tous ses fichiers sont listés, pas seulement les fichiers supprimés.

Appuyez sur « Voir les partitions existantes » pour revenir aux lecteurs de cet ordinateur.</translation>
    </message>
    <message>
        <source>Saving operation completed successfully.
You need unzip tool to decompress
recovered archive(s).</source>
        <comment>257</comment>
        <translation>L&apos;enregistrement s&apos;est terminé avec succès.
Il vous faut un outil de décompression
pour ouvrir les archives récupérées.</translation>
    </message>
    <message>
        <source>Logical drive is severely corrupted, unable
to process drive. Please contact support.</source>
        <comment>258</comment>
        <translation>Le lecteur logique est gravement endommagé et ne
peut pas être traité. Veuillez contacter l&apos;assistance.</translation>
    </message>
    <message>
        <source>Please insert blank media</source>
        <comment>259</comment>
        <translation>Veuillez insérer un support vierge</translation>
    </message>
    <message>
        <source>Burning failed: the data could not be written to the CD/DVD.</source>
        <comment>262</comment>
        <translation>Échec de la gravure : les données n&apos;ont pas pu être écrites sur le CD/DVD.</translation>
    </message>
    <message>
        <source>The CD/DVD recorder is not ready. Nothing was written to the disc.</source>
        <comment>263</comment>
        <translation>Le graveur de CD/DVD n&apos;est pas prêt. Rien n&apos;a été écrit sur le disque.</translation>
    </message>
    <message>
        <source>Burning operation completed successfully</source>
        <comment>264</comment>
        <translation>La gravure s&apos;est terminée avec succès</translation>
    </message>
    <message>
        <source>Saving operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were saved as zeros.</source>
        <comment>280</comment>
        <translation>L&apos;enregistrement est terminé, mais %1 fichier(s) n&apos;ont pas pu être lus entièrement.
Les parties illisibles ont été enregistrées sous forme de zéros.</translation>
    </message>
    <message>
        <source>Saving operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were saved as zeros.
You need unzip tool to decompress
recovered archive(s).</source>
        <comment>281</comment>
        <translation>L&apos;enregistrement est terminé, mais %1 fichier(s) n&apos;ont pas pu être lus entièrement.
Les parties illisibles ont été enregistrées sous forme de zéros.
Il vous faut un outil de décompression
pour ouvrir les archives récupérées.</translation>
    </message>
    <message>
        <source>This is an exFAT volume, which Velmora Undelete does not read.</source>
        <comment>287</comment>
        <translation>Ce volume est en exFAT, que Velmora Undelete ne lit pas.</translation>
    </message>
    <message>
        <source>This volume&apos;s sectors are %1 bytes long; Velmora Undelete reads sectors of 512, 1024, 2048 and 4096 bytes.</source>
        <comment>288</comment>
        <translation>Les secteurs de ce volume font %1 octets ; Velmora Undelete lit les secteurs de 512, 1024, 2048 et 4096 octets.</translation>
    </message>
    <message>
        <source>Failed to open drive.</source>
        <comment>289</comment>
        <translation>Impossible d&apos;ouvrir le lecteur.</translation>
    </message>
    <message>
        <source>No FAT or NTFS boot sector was found.</source>
        <comment>290</comment>
        <translation>Aucun secteur d&apos;amorçage FAT ou NTFS n&apos;a été trouvé.</translation>
    </message>
    <message>
        <source>This is an %1 file system, which Velmora Undelete does not read.</source>
        <comment>291</comment>
        <translation>Ce système de fichiers est en %1, que Velmora Undelete ne lit pas.</translation>
    </message>
    <message>
        <source>This is a %1 file system, which Velmora Undelete does not read.</source>
        <comment>292</comment>
        <translation>Ce système de fichiers est en %1, que Velmora Undelete ne lit pas.</translation>
    </message>
    <message>
        <source>Time remaining</source>
        <comment>300</comment>
        <translation>Temps restant</translation>
    </message>
    <message>
        <source>Condition</source>
        <comment>301</comment>
        <translation>État</translation>
    </message>
    <message>
        <source>Intact</source>
        <comment>302</comment>
        <translation>Intact</translation>
    </message>
    <message>
        <source>Partial</source>
        <comment>303</comment>
        <translation>Partiel</translation>
    </message>
    <message>
        <source>Overwritten</source>
        <comment>304</comment>
        <translation>Écrasé</translation>
    </message>
    <message>
        <source>Live</source>
        <comment>305</comment>
        <translation>Présent</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>306</comment>
        <translation>Inconnu</translation>
    </message>
    <message>
        <source>Intact: the clusters that held this file are all still free, so it should come back whole.</source>
        <comment>307</comment>
        <translation>Intact : les clusters qui contenaient ce fichier sont encore tous libres ; il devrait revenir en entier.</translation>
    </message>
    <message>
        <source>Partial: other files now use some of the clusters that held this file; parts of the copy may hold their data.</source>
        <comment>308</comment>
        <translation>Partiel : d&apos;autres fichiers occupent maintenant certains des clusters de ce fichier ; des parties de la copie peuvent contenir leurs données.</translation>
    </message>
    <message>
        <source>Overwritten: another file now uses the first cluster that held this file; the copy will most likely not be the lost file.</source>
        <comment>309</comment>
        <translation>Écrasé : un autre fichier occupe maintenant le premier cluster de ce fichier ; la copie ne sera très probablement pas le fichier perdu.</translation>
    </message>
    <message>
        <source>Live: this file is not deleted.</source>
        <comment>310</comment>
        <translation>Présent : ce fichier n&apos;est pas supprimé.</translation>
    </message>
    <message>
        <source>Unknown: whether the clusters that held this file are still free cannot be told.</source>
        <comment>311</comment>
        <translation>Inconnu : impossible de savoir si les clusters qui contenaient ce fichier sont encore libres.</translation>
    </message>
    <message>
        <source>%1 file(s) could not be packed into the archives because their paths are too long for a ZIP entry.
They were left uncompressed in their folders below:</source>
        <comment>320</comment>
        <translation>%1 fichier(s) n&apos;ont pas pu être placés dans les archives, car leur chemin est trop long pour une entrée ZIP.
Ils ont été laissés non compressés dans leurs dossiers sous :</translation>
    </message>
    <message>
        <source>Burning operation completed, but %1 file(s) could not be read completely.
The parts that could not be read were burned as zeros.</source>
        <comment>321</comment>
        <translation>La gravure est terminée, mais %1 fichier(s) n&apos;ont pas pu être lus entièrement.
Les parties illisibles ont été gravées sous forme de zéros.</translation>
    </message>
    <message>
        <source>Velmora Undelete already running.
Please close the running instance first.</source>
        <comment>1000</comment>
        <translation>Velmora Undelete est déjà en cours d&apos;exécution.
Veuillez d&apos;abord fermer l&apos;instance ouverte.</translation>
    </message>
    <message>
        <source>Failed to load Velmora Undelete</source>
        <comment>1001</comment>
        <translation>Impossible de charger Velmora Undelete</translation>
    </message>
    <message>
        <source>%1 is in the way of the lock that keeps a second copy from running: it is not a file of this user&apos;s own. Remove it, or set XDG_RUNTIME_DIR to a folder of your own.</source>
        <comment>1090</comment>
        <translation>%1 bloque le verrou qui empêche une seconde exécution : ce n&apos;est pas un fichier appartenant à cet utilisateur. Supprimez-le, ou faites pointer XDG_RUNTIME_DIR vers un dossier à vous.</translation>
    </message>
    <message>
        <source>Loading drive list</source>
        <comment>1002</comment>
        <translation>Chargement de la liste des lecteurs</translation>
    </message>
    <message>
        <source>Local Disk (%1)  %2</source>
        <comment>1005</comment>
        <translation>Disque local (%1)  %2</translation>
    </message>
    <message>
        <source>&amp;Open disk image...</source>
        <comment>1006</comment>
        <translation>&amp;Ouvrir une image...</translation>
    </message>
    <message>
        <source>Open disk image</source>
        <comment>1007</comment>
        <translation>Ouvrir une image disque</translation>
    </message>
    <message>
        <source>Disk images (*.img *.dd *.raw *.bin *.ima *.vfd *.dsk *.iso *.001 *.000 *.aa *.E01 *.e01 *.Ex01 *.ex01 *.vmdk *.VMDK *.vhd *.VHD *.vhdx *.VHDX *.qcow2 *.qcow *.QCOW2);;All files (*)</source>
        <comment>1008</comment>
        <translation>Images disque (*.img *.dd *.raw *.bin *.ima *.vfd *.dsk *.iso *.001 *.000 *.aa *.E01 *.e01 *.Ex01 *.ex01 *.vmdk *.VMDK *.vhd *.VHD *.vhdx *.VHDX *.qcow2 *.qcow *.QCOW2);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>&amp;Next</source>
        <comment>1009</comment>
        <translation>&amp;Suivant</translation>
    </message>
    <message>
        <source>Reading a disk device needs permission, and the system service that grants it (udisks2) is not available.</source>
        <comment>1010</comment>
        <translation>La lecture d&apos;un disque demande une autorisation, et le service système qui l&apos;accorde (udisks2) n&apos;est pas disponible.</translation>
    </message>
    <message>
        <source>The request to read the device was refused.</source>
        <comment>1011</comment>
        <translation>La demande de lecture du périphérique a été refusée.</translation>
    </message>
    <message>
        <source>Run Velmora Undelete as root, or ask your administrator to add you to the &quot;disk&quot; group and log in again.</source>
        <comment>1012</comment>
        <translation>Lancez Velmora Undelete en tant que root, ou demandez à votre administrateur de vous ajouter au groupe « disk », puis reconnectez-vous.</translation>
    </message>
    <message>
        <source>Disk image file</source>
        <comment>1013</comment>
        <translation>Fichier image disque</translation>
    </message>
    <message>
        <source>&amp;Preview</source>
        <comment>1200</comment>
        <translation>&amp;Aperçu</translation>
    </message>
    <message>
        <source>&amp;Select Item</source>
        <comment>1201</comment>
        <translation>&amp;Sélectionner l&apos;élément</translation>
    </message>
    <message>
        <source>&amp;Deselect Item</source>
        <comment>1202</comment>
        <translation>&amp;Désélectionner l&apos;élément</translation>
    </message>
    <message>
        <source>Search item not found</source>
        <comment>1203</comment>
        <translation>Élément recherché introuvable</translation>
    </message>
    <message>
        <source>Please provide file size in KB.</source>
        <comment>1204</comment>
        <translation>Veuillez indiquer la taille du fichier en Ko.</translation>
    </message>
    <message>
        <source>Please provide file size in range 1 KB to 4 GB.</source>
        <comment>1205</comment>
        <translation>Veuillez indiquer une taille de fichier comprise entre 1 Ko et 4 Go.</translation>
    </message>
    <message>
        <source>Cancel</source>
        <comment>1206</comment>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Options&gt;&gt;</source>
        <comment>1207</comment>
        <translation>Options&gt;&gt;</translation>
    </message>
    <message>
        <source>&lt;&lt;Options</source>
        <comment>1208</comment>
        <translation>&lt;&lt;Options</translation>
    </message>
    <message>
        <source>At most</source>
        <comment>1209</comment>
        <translation>Au plus</translation>
    </message>
    <message>
        <source>At least</source>
        <comment>1210</comment>
        <translation>Au moins</translation>
    </message>
    <message>
        <source>KB</source>
        <comment>1211</comment>
        <translation>Ko</translation>
    </message>
    <message>
        <source>Last Accessed Date</source>
        <comment>1212</comment>
        <translation>Date du dernier accès</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <comment>1213</comment>
        <translation>Date de création</translation>
    </message>
    <message>
        <source>from</source>
        <comment>1214</comment>
        <translation>du</translation>
    </message>
    <message>
        <source>to</source>
        <comment>1215</comment>
        <translation>au</translation>
    </message>
    <message>
        <source>Please Wait. Loading Image file...</source>
        <comment>1216</comment>
        <translation>Veuillez patienter. Chargement de l&apos;image...</translation>
    </message>
    <message>
        <source>Drawing Failed...</source>
        <comment>1217</comment>
        <translation>Échec de l&apos;affichage...</translation>
    </message>
    <message>
        <source>This picture is not previewed: its copy of %1 would be larger than the 256 MB a preview may take.</source>
        <comment>1218</comment>
        <translation>Cette image n&apos;est pas affichée : sa copie de %1 dépasserait les 256 Mo qu&apos;un aperçu peut occuper.</translation>
    </message>
    <message>
        <source>This picture is not previewed: its copy of %1 would not fit in the %2 free in the temporary folder %3.</source>
        <comment>1219</comment>
        <translation>Cette image n&apos;est pas affichée : sa copie de %1 ne tiendrait pas dans les %2 libres du dossier temporaire %3.</translation>
    </message>
    <message>
        <source>Modified</source>
        <comment>1220</comment>
        <translation>Modifié</translation>
    </message>
    <message>
        <source>Choose folder...</source>
        <comment>1300</comment>
        <translation>Choisir un dossier...</translation>
    </message>
    <message>
        <source>Home folder (%1)</source>
        <comment>1301</comment>
        <translation>Dossier personnel (%1)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <comment>1302</comment>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <comment>1303</comment>
        <translation>&amp;Fermer</translation>
    </message>
    <message>
        <source>Rename</source>
        <comment>1304</comment>
        <translation>Renommer</translation>
    </message>
    <message>
        <source>filename too long. Please provide new filename.</source>
        <comment>1305</comment>
        <translation>Nom de fichier trop long. Veuillez indiquer un nouveau nom de fichier.</translation>
    </message>
    <message>
        <source>&amp;New name</source>
        <comment>1306</comment>
        <translation>&amp;Nouveau nom</translation>
    </message>
    <message>
        <source>Choose the folder to save the recovered data in</source>
        <comment>1307</comment>
        <translation>Choisissez le dossier où enregistrer les données récupérées</translation>
    </message>
    <message>
        <source>No recorder found</source>
        <comment>1308</comment>
        <translation>Aucun graveur trouvé</translation>
    </message>
    <message>
        <source>Image file...</source>
        <comment>1309</comment>
        <translation>Fichier image...</translation>
    </message>
    <message>
        <source>Write the disc to an ISO image file</source>
        <comment>1310</comment>
        <translation>Écrire le disque dans un fichier image ISO</translation>
    </message>
    <message>
        <source>ISO images (*.iso);;All files (*)</source>
        <comment>1311</comment>
        <translation>Images ISO (*.iso);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>The destination folder %1 disappeared during the save. The save was stopped.</source>
        <comment>1312</comment>
        <translation>Le dossier de destination %1 a disparu pendant l&apos;enregistrement. L&apos;enregistrement a été arrêté.</translation>
    </message>
    <message>
        <source>%1 name(s) were refused by the destination and saved under safe names:</source>
        <comment>1313</comment>
        <translation>%1 nom(s) ont été refusés par la destination et enregistrés sous des noms sûrs :</translation>
    </message>
    <message>
        <source>%1 could not be saved: the destination refuses its name.</source>
        <comment>1314</comment>
        <translation>%1 n&apos;a pas pu être enregistré : la destination refuse son nom.</translation>
    </message>
    <message>
        <source>The file cut short was removed: %1</source>
        <comment>1315</comment>
        <translation>Le fichier tronqué a été supprimé : %1</translation>
    </message>
    <message>
        <source>The save was stopped before it completed: %1 file(s) were saved.</source>
        <comment>1316</comment>
        <translation>L&apos;enregistrement a été arrêté avant la fin : %1 fichier(s) ont été enregistrés.</translation>
    </message>
    <message>
        <source>The burn was stopped before it completed.</source>
        <comment>1317</comment>
        <translation>La gravure a été arrêtée avant la fin.</translation>
    </message>
    <message>
        <source>%1 is the source the files are recovered from. The image cannot be written over it: choose another file.</source>
        <comment>1318</comment>
        <translation>%1 est la source d&apos;où les fichiers sont récupérés. L&apos;image ne peut pas être écrite par-dessus : choisissez un autre fichier.</translation>
    </message>
    <message>
        <source>%1 is not an ISO image, and it is never written over. Choose a new file, or an ISO image to add a session to.</source>
        <comment>1319</comment>
        <translation>%1 n&apos;est pas une image ISO et n&apos;est jamais écrasé. Choisissez un nouveau fichier, ou une image ISO à laquelle ajouter une session.</translation>
    </message>
    <message>
        <source>The selected data (%1) is more than the destination has free (%2). The save stops when the destination is full, and the files saved until then are kept. Save anyway?</source>
        <comment>1330</comment>
        <translation>Les données choisies (%1) dépassent l&apos;espace libre de la destination (%2). L&apos;enregistrement s&apos;arrête quand la destination est pleine, et les fichiers enregistrés jusque-là sont conservés. Enregistrer quand même ?</translation>
    </message>
    <message>
        <source>the destination is full</source>
        <comment>1331</comment>
        <translation>la destination est pleine</translation>
    </message>
    <message>
        <source>The files saved so far are kept in %1.</source>
        <comment>1332</comment>
        <translation>Les fichiers enregistrés jusqu&apos;ici se trouvent dans %1.</translation>
    </message>
    <message>
        <source>Exit without saving the ticked items?</source>
        <comment>1340</comment>
        <translation>Quitter sans enregistrer les éléments cochés ?</translation>
    </message>
    <message>
        <source>Progress</source>
        <comment>1341</comment>
        <translation>Progression</translation>
    </message>
    <message>
        <source>Progress animation</source>
        <comment>1342</comment>
        <translation>Animation de progression</translation>
    </message>
    <message>
        <source>Folders</source>
        <comment>1343</comment>
        <translation>Dossiers</translation>
    </message>
    <message>
        <source>Contents of the selected folder</source>
        <comment>1344</comment>
        <translation>Contenu du dossier sélectionné</translation>
    </message>
    <message>
        <source>&amp;Characters</source>
        <comment>1350</comment>
        <translation>&amp;Caractères</translation>
    </message>
    <message>
        <source>&amp;Hex</source>
        <comment>1351</comment>
        <translation>&amp;Hexa</translation>
    </message>
    <message>
        <source>&amp;Text</source>
        <comment>1352</comment>
        <translation>&amp;Texte</translation>
    </message>
    <message>
        <source>This picture is damaged: only the part that could be read is shown.</source>
        <comment>1353</comment>
        <translation>Cette image est endommagée : seule la partie qui a pu être lue est affichée.</translation>
    </message>
    <message>
        <source>This %1 image could not be read.</source>
        <comment>1370</comment>
        <translation>Cette image %1 n&apos;a pas pu être lue.</translation>
    </message>
    <message>
        <source>Its parent disk %1 was not found beside it.</source>
        <comment>1371</comment>
        <translation>Son disque parent %1 est introuvable à côté d&apos;elle.</translation>
    </message>
    <message>
        <source>The image is encrypted, which Velmora Undelete does not read.</source>
        <comment>1372</comment>
        <translation>L&apos;image est chiffrée ; Velmora Undelete ne la lit pas.</translation>
    </message>
    <message>
        <source>Image format: </source>
        <comment>1373</comment>
        <translation>Format de l&apos;image : </translation>
    </message>
    <message>
        <source>Stored MD5: </source>
        <comment>1374</comment>
        <translation>MD5 enregistré : </translation>
    </message>
    <message>
        <source>Stored SHA1: </source>
        <comment>1375</comment>
        <translation>SHA1 enregistré : </translation>
    </message>
    <message>
        <source>The rescue map %1 cannot be read: %2</source>
        <comment>1390</comment>
        <translation>Impossible de lire la carte de sauvetage %1 : %2</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: it has no line with the current position and status.</source>
        <comment>1391</comment>
        <translation>%1 n&apos;est pas un fichier de carte GNU ddrescue : il n&apos;a pas de ligne avec la position et l&apos;état courants.</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: line %2 is not &quot;%3&quot; (numbers in hex as 0x... or in decimal; a block&apos;s status one of ? * / - +).</source>
        <comment>1392</comment>
        <translation>%1 n&apos;est pas un fichier de carte GNU ddrescue : la ligne %2 n&apos;est pas « %3 » (nombres en hexadécimal 0x... ou en décimal ; état d&apos;un bloc parmi ? * / - +).</translation>
    </message>
    <message>
        <source>%1 is not a GNU ddrescue map file: the block on line %2 does not start where the block before it ends.</source>
        <comment>1393</comment>
        <translation>%1 n&apos;est pas un fichier de carte GNU ddrescue : le bloc de la ligne %2 ne commence pas là où finit le bloc précédent.</translation>
    </message>
    <message>
        <source>The rescue map %1 does not belong to %2: it marks bytes up to %3 as rescued, but the image holds only %4 bytes.</source>
        <comment>1394</comment>
        <translation>La carte de sauvetage %1 n&apos;appartient pas à %2 : elle indique comme sauvés des octets jusqu&apos;à %3, mais l&apos;image ne contient que %4 octets.</translation>
    </message>
    <message>
        <source>Use rescue &amp;map...</source>
        <comment>1395</comment>
        <translation>Utiliser une &amp;carte de sauvetage...</translation>
    </message>
    <message>
        <source>Choose the GNU ddrescue map file of %1</source>
        <comment>1396</comment>
        <translation>Choisir le fichier de carte GNU ddrescue de %1</translation>
    </message>
    <message>
        <source>ddrescue map files (*.map *.mapfile *.log);;All files (*)</source>
        <comment>1397</comment>
        <translation>Fichiers de carte ddrescue (*.map *.mapfile *.log);;Tous les fichiers (*)</translation>
    </message>
    <message>
        <source>Rescue map: %1 (%2 % rescued; the rest is read as unreadable)</source>
        <comment>1398</comment>
        <translation>Carte de sauvetage : %1 (%2 % sauvés ; le reste est lu comme illisible)</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives %1 sectors per cluster, which no FAT volume has.</source>
        <comment>1420</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT indique %1 secteurs par cluster, ce qu&apos;aucun volume FAT n&apos;a.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives no reserved sectors, so its FAT would lie over the boot sector itself.</source>
        <comment>1421</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT n&apos;indique aucun secteur réservé : sa FAT recouvrirait le secteur d&apos;amorçage lui-même.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives no copy of the FAT.</source>
        <comment>1422</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT n&apos;indique aucune copie de la FAT.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives the media type 0x%1, which no FAT volume has.</source>
        <comment>1423</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT indique le type de support 0x%1, qu&apos;aucun volume FAT n&apos;a.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives a FAT of 0 sectors.</source>
        <comment>1424</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT indique une FAT de 0 secteur.</translation>
    </message>
    <message>
        <source>This FAT32 volume&apos;s boot sector gives a root folder of %1 entries, but a FAT32 volume keeps its root folder in clusters.</source>
        <comment>1425</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT32 indique un dossier racine de %1 entrées, mais un volume FAT32 garde son dossier racine dans des clusters.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector gives a root folder of 0 entries, which a FAT12 or FAT16 volume cannot have.</source>
        <comment>1426</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT indique un dossier racine de 0 entrée, ce qu&apos;un volume FAT12 ou FAT16 ne peut avoir.</translation>
    </message>
    <message>
        <source>This FAT volume&apos;s boot sector places its FATs and root folder (%1 sectors) at or past the end of the volume (%2 sectors).</source>
        <comment>1427</comment>
        <translation>Le secteur d&apos;amorçage de ce volume FAT place ses FAT et son dossier racine (%1 secteurs) à la fin du volume (%2 secteurs) ou au-delà.</translation>
    </message>
    <message>
        <source>This FAT volume has %1 clusters, a FAT32 count, but its boot sector lays it out as FAT12 or FAT16.</source>
        <comment>1428</comment>
        <translation>Ce volume FAT a %1 clusters, un nombre de FAT32, mais son secteur d&apos;amorçage le dispose en FAT12 ou FAT16.</translation>
    </message>
    <message>
        <source>This FAT%1 volume has %2 clusters, more than its FAT of %3 sectors can number.</source>
        <comment>1429</comment>
        <translation>Ce volume FAT%1 a %2 clusters, plus que sa FAT de %3 secteurs ne peut en numéroter.</translation>
    </message>
    <message>
        <source>This FAT32 volume&apos;s root folder starts at cluster %1, outside its %2 clusters.</source>
        <comment>1430</comment>
        <translation>Le dossier racine de ce volume FAT32 commence au cluster %1, hors de ses %2 clusters.</translation>
    </message>
    <message>
        <source>This FAT32 volume keeps only FAT copy %1 current, but it has %2 copies.</source>
        <comment>1432</comment>
        <translation>Ce volume FAT32 ne tient à jour que la copie %1 de la FAT, mais il en a %2.</translation>
    </message>
    <message>
        <source>scanning</source>
        <comment>1450</comment>
        <translation>l&apos;analyse</translation>
    </message>
    <message>
        <source>saving</source>
        <comment>1451</comment>
        <translation>l&apos;enregistrement</translation>
    </message>
    <message>
        <source>burning</source>
        <comment>1452</comment>
        <translation>la gravure</translation>
    </message>
    <message>
        <source>Line %1:</source>
        <comment>1453</comment>
        <translation>Ligne %1 :</translation>
    </message>
    <message>
        <source>%1 file cannot be saved in Compressed form.
Do you want to save this in uncompressed form?</source>
        <comment>1454</comment>
        <translation>Le fichier %1 ne peut pas être enregistré sous forme compressée.
Voulez-vous l&apos;enregistrer sans compression ?</translation>
    </message>
    <message>
        <source>Error Num :%1</source>
        <comment>1455</comment>
        <translation>Numéro d&apos;erreur : %1</translation>
    </message>
    <message>
        <source>the archive could not be written</source>
        <comment>1456</comment>
        <translation>l&apos;archive n&apos;a pas pu être écrite</translation>
    </message>
    <message>
        <source>Fixed hard disk media</source>
        <comment>1457</comment>
        <translation>Disque dur fixe</translation>
    </message>
    <message>
        <source>Removable media</source>
        <comment>1458</comment>
        <translation>Support amovible</translation>
    </message>
    <message>
        <source>%1 is incomplete: %2 could not be read and are zeros.</source>
        <comment>1459</comment>
        <translation>%1 est incomplet : %2 n&apos;ont pas pu être lus et sont des zéros.</translation>
    </message>
    <message>
        <source>bytes </source>
        <comment>1460</comment>
        <translation>les octets </translation>
    </message>
    <message>
        <source> and </source>
        <comment>1461</comment>
        <translation> et </translation>
    </message>
    <message>
        <source> and %1 more in %2 other ranges</source>
        <comment>1462</comment>
        <translation> et %1 autres dans %2 autres plages</translation>
    </message>
    <message>
        <source>N/A</source>
        <comment>1463</comment>
        <translation>N/D</translation>
    </message>
    <message>
        <source>Conflict</source>
        <comment>1470</comment>
        <translation>Conflit</translation>
    </message>
    <message>
        <source>Conflict: the clusters that held this file are free, but another deleted file claims some of the same clusters; at most one of them holds its own data there.</source>
        <comment>1471</comment>
        <translation>Conflit : les clusters de ce fichier sont libres, mais un autre fichier supprimé réclame certains des mêmes clusters ; au plus l&apos;un des deux y a ses propres données.</translation>
    </message>
    <message>
        <source>checked %1</source>
        <comment>1473</comment>
        <translation>vérifié %1</translation>
    </message>
    <message>
        <source>%1 damaged at byte %2</source>
        <comment>1474</comment>
        <translation>%1 endommagé à l&apos;octet %2</translation>
    </message>
    <message>
        <source>not %1</source>
        <comment>1475</comment>
        <translation>pas %1</translation>
    </message>
    <message>
        <source>Intact: the content checks out by the format its name promises, so the copy should be the file whole.</source>
        <comment>1476</comment>
        <translation>Intact : le contenu est conforme au format que promet son nom ; la copie devrait être le fichier entier.</translation>
    </message>
    <message>
        <source>Partial: the content does not check out by the format its name promises, so parts of the copy are not this file&apos;s.</source>
        <comment>1477</comment>
        <translation>Partiel : le contenu n&apos;est pas conforme au format que promet son nom ; des parties de la copie ne sont pas de ce fichier.</translation>
    </message>
    <message>
        <source>Content: checked as %1 from its start to its end; it holds together.</source>
        <comment>1478</comment>
        <translation>Contenu : vérifié comme %1 du début à la fin ; il est cohérent.</translation>
    </message>
    <message>
        <source>Content: checked as %1; it is damaged from byte %2 on.</source>
        <comment>1479</comment>
        <translation>Contenu : vérifié comme %1 ; il est endommagé à partir de l&apos;octet %2.</translation>
    </message>
    <message>
        <source>Content: it is not %1 data, as its name says it should be.</source>
        <comment>1480</comment>
        <translation>Contenu : ce ne sont pas des données %1, comme son nom l&apos;annonce.</translation>
    </message>
    <message>
        <source>Unknown: the clusters after this file&apos;s first one are free, but nothing on the volume shows they were this file&apos;s (it may have been in pieces), and its content could not be checked by its format.</source>
        <comment>1472</comment>
        <translation>Inconnu : les clusters qui suivent le premier de ce fichier sont libres, mais rien sur le volume ne montre qu&apos;ils étaient les siens (il était peut-être fragmenté), et son contenu n&apos;a pas pu être vérifié selon son format.</translation>
    </message>
    <message>
        <source>The exFAT boot region and its backup are both damaged: the volume&apos;s layout cannot be read.</source>
        <comment>1400</comment>
        <translation>La zone d&apos;amorçage de ce volume exFAT et sa copie de secours sont toutes deux endommagées : la structure du volume ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The report of the save could not be written to %1.</source>
        <comment>1610</comment>
        <translation>Le rapport de l&apos;enregistrement n&apos;a pas pu être écrit dans %1.</translation>
    </message>
    <message>
        <source>A report must not go inside the folder the files were saved to.</source>
        <comment>1611</comment>
        <translation>Un rapport ne doit pas être placé dans le dossier où les fichiers ont été enregistrés.</translation>
    </message>
    <message>
        <source>Write a report beside the saved folder</source>
        <comment>1612</comment>
        <translation>Écrire un rapport à côté du dossier enregistré</translation>
    </message>
    <message>
        <source>Filter...</source>
        <comment>1613</comment>
        <translation>Filtrer...</translation>
    </message>
    <message>
        <source>Filter the found files</source>
        <comment>1614</comment>
        <translation>Filtrer les fichiers trouvés</translation>
    </message>
    <message>
        <source>Type</source>
        <comment>1615</comment>
        <translation>Type</translation>
    </message>
    <message>
        <source>Pictures</source>
        <comment>1616</comment>
        <translation>Images</translation>
    </message>
    <message>
        <source>Documents</source>
        <comment>1617</comment>
        <translation>Documents</translation>
    </message>
    <message>
        <source>Spreadsheets</source>
        <comment>1618</comment>
        <translation>Feuilles de calcul</translation>
    </message>
    <message>
        <source>Presentations</source>
        <comment>1619</comment>
        <translation>Présentations</translation>
    </message>
    <message>
        <source>Archives</source>
        <comment>1620</comment>
        <translation>Archives</translation>
    </message>
    <message>
        <source>Audio</source>
        <comment>1621</comment>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <comment>1622</comment>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>E-mail</source>
        <comment>1623</comment>
        <translation>Courriel</translation>
    </message>
    <message>
        <source>Other</source>
        <comment>1624</comment>
        <translation>Autres</translation>
    </message>
    <message>
        <source>Size at least</source>
        <comment>1625</comment>
        <translation>Taille au moins</translation>
    </message>
    <message>
        <source>Size at most</source>
        <comment>1626</comment>
        <translation>Taille au plus</translation>
    </message>
    <message>
        <source>Modified between</source>
        <comment>1627</comment>
        <translation>Modifié entre le</translation>
    </message>
    <message>
        <source>and</source>
        <comment>1628</comment>
        <translation>et le</translation>
    </message>
    <message>
        <source>Name</source>
        <comment>1629</comment>
        <translation>Nom</translation>
    </message>
    <message>
        <source>Show all matching files</source>
        <comment>1630</comment>
        <translation>Afficher tous les fichiers correspondants</translation>
    </message>
    <message>
        <source>%1 matching file(s)</source>
        <comment>1631</comment>
        <translation>%1 fichier(s) correspondant(s)</translation>
    </message>
    <message>
        <source>Tick all shown</source>
        <comment>1632</comment>
        <translation>Cocher tous les fichiers affichés</translation>
    </message>
    <message>
        <source>Untick all shown</source>
        <comment>1633</comment>
        <translation>Décocher tous les fichiers affichés</translation>
    </message>
    <message>
        <source>Path</source>
        <comment>1634</comment>
        <translation>Chemin</translation>
    </message>
    <message>
        <source>Show folders</source>
        <comment>1635</comment>
        <translation>Afficher les dossiers</translation>
    </message>
    <message>
        <source>Files of the tree that match the filter</source>
        <comment>1636</comment>
        <translation>Fichiers de l&apos;arborescence qui correspondent au filtre</translation>
    </message>
    <message>
        <source>No type is chosen: tick at least one.</source>
        <comment>1637</comment>
        <translation>Aucun type n&apos;est choisi : cochez-en au moins un.</translation>
    </message>
    <message>
        <source>No condition is chosen: tick at least one.</source>
        <comment>1638</comment>
        <translation>Aucun état n&apos;est choisi : cochez-en au moins un.</translation>
    </message>
    <message>
        <source>The smallest size is larger than the largest.</source>
        <comment>1639</comment>
        <translation>La taille minimale est supérieure à la taille maximale.</translation>
    </message>
    <message>
        <source>Filter the found files by type, size, date, condition and name</source>
        <comment>1640</comment>
        <translation>Filtrer les fichiers trouvés par type, taille, date, état et nom</translation>
    </message>
    <message>
        <source>Searching free space for files by their content</source>
        <comment>1530</comment>
        <translation>Recherche de fichiers par leur contenu dans l&apos;espace libre</translation>
    </message>
    <message>
        <source>Carved, checked</source>
        <comment>1531</comment>
        <translation>Extrait, vérifié</translation>
    </message>
    <message>
        <source>Carved, checked: found by its content in free space, where no entry is left; its format&apos;s check holds from the first byte to the last.</source>
        <comment>1532</comment>
        <translation>Extrait, vérifié : trouvé par son contenu dans l&apos;espace libre, où il ne reste aucune entrée ; la vérification de son format tient du premier au dernier octet.</translation>
    </message>
    <message>
        <source>Also search free space for files by their content</source>
        <comment>1533</comment>
        <translation>Chercher aussi par contenu dans l&apos;espace libre</translation>
    </message>
    <message>
        <source>After the scan, the free space is searched for pictures, videos, documents and archives that no entry names any more (after a quick format, for example), by the signatures their formats start with.</source>
        <comment>1534</comment>
        <translation>Après l&apos;analyse, l&apos;espace libre est parcouru à la recherche d&apos;images, de vidéos, de documents et d&apos;archives qu&apos;aucune entrée ne nomme plus (après un formatage rapide, par exemple), d&apos;après les signatures par lesquelles commencent leurs formats.</translation>
    </message>
    <message>
        <source>scanning and searching free space</source>
        <comment>1535</comment>
        <translation>analyse et recherche dans l&apos;espace libre</translation>
    </message>
    <message>
        <source>The free space is then searched for files by their content: this reads every free cluster of the volume and takes about as long as reading it whole.</source>
        <comment>1536</comment>
        <translation>L&apos;espace libre est ensuite parcouru à la recherche de fichiers par leur contenu : chaque cluster libre du volume est lu, ce qui prend à peu près autant de temps que de le lire en entier.</translation>
    </message>
    <message>
        <source>Scanning and searching free space is in progress</source>
        <comment>1537</comment>
        <translation>Analyse et recherche dans l&apos;espace libre en cours</translation>
    </message>
    <message>
        <source>Save scan...</source>
        <comment>1570</comment>
        <translation>Enregistrer l&apos;analyse...</translation>
    </message>
    <message>
        <source>Open scan...</source>
        <comment>1571</comment>
        <translation>Ouvrir une analyse...</translation>
    </message>
    <message>
        <source>Locate source...</source>
        <comment>1572</comment>
        <translation>Trouver la source...</translation>
    </message>
    <message>
        <source>Saved scans (*.velmora-scan)</source>
        <comment>1573</comment>
        <translation>Analyses enregistrées (*.velmora-scan)</translation>
    </message>
    <message>
        <source>The scan could not be saved to %1.</source>
        <comment>1574</comment>
        <translation>L&apos;analyse n&apos;a pas pu être enregistrée dans %1.</translation>
    </message>
    <message>
        <source>%1 is not a saved scan.</source>
        <comment>1575</comment>
        <translation>%1 n&apos;est pas une analyse enregistrée.</translation>
    </message>
    <message>
        <source>%1 was saved by a newer version of this program (saved-scan format %2), which this version cannot read.</source>
        <comment>1576</comment>
        <translation>%1 a été enregistré par une version plus récente de ce programme (format d&apos;analyse enregistrée %2), que cette version ne sait pas lire.</translation>
    </message>
    <message>
        <source>The saved scan %1 is damaged or incomplete and cannot be read.</source>
        <comment>1577</comment>
        <translation>L&apos;analyse enregistrée %1 est endommagée ou incomplète et ne peut pas être lue.</translation>
    </message>
    <message>
        <source>The saved scan %1 could not be opened.</source>
        <comment>1578</comment>
        <translation>L&apos;analyse enregistrée %1 n&apos;a pas pu être ouverte.</translation>
    </message>
    <message>
        <source>The source this scan was made from is not at %1. The found files can be browsed, but not previewed or saved until the source is found.</source>
        <comment>1579</comment>
        <translation>La source de cette analyse n&apos;est pas à %1. Les fichiers trouvés peuvent être parcourus, mais ni prévisualisés ni enregistrés tant que la source n&apos;est pas retrouvée.</translation>
    </message>
    <message>
        <source>%1 is not the source this scan was made from: its size or first sectors differ. The found files can be browsed, but not previewed or saved from it.</source>
        <comment>1580</comment>
        <translation>%1 n&apos;est pas la source de cette analyse : sa taille ou ses premiers secteurs diffèrent. Les fichiers trouvés peuvent être parcourus, mais ni prévisualisés ni enregistrés à partir d&apos;elle.</translation>
    </message>
    <message>
        <source>The scan was saved to %1.</source>
        <comment>1581</comment>
        <translation>L&apos;analyse a été enregistrée dans %1.</translation>
    </message>
    <message>
        <source>Save scan</source>
        <comment>1582</comment>
        <translation>Enregistrer l&apos;analyse</translation>
    </message>
    <message>
        <source>Open scan</source>
        <comment>1583</comment>
        <translation>Ouvrir une analyse</translation>
    </message>
    <message>
        <source>Locate the source of this scan</source>
        <comment>1584</comment>
        <translation>Trouver la source de cette analyse</translation>
    </message>
    <message>
        <source>The source of this scan was found at %1: the found files can be previewed and saved.</source>
        <comment>1585</comment>
        <translation>La source de cette analyse a été trouvée à %1 : les fichiers trouvés peuvent être prévisualisés et enregistrés.</translation>
    </message>
    <message>
        <source>Previews and saving need the source of this scan.</source>
        <comment>1586</comment>
        <translation>La prévisualisation et l&apos;enregistrement ont besoin de la source de cette analyse.</translation>
    </message>
</context>
</TS>
