<?xml version="1.0" encoding="UTF-8"?>
<!-- Viewing copy of an XBRL instance of the taxonomy itcc-ci 2011-01-04, balance in the esteso
     format: the company facts, then the balance facts in the order of the instance, one row per
     element with its current and previous-year amounts. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:x="http://www.xbrl.org/2003/instance">
<xsl:output method="html" encoding="UTF-8" indent="yes"/>
<xsl:key name="elemento" match="/x:xbrl/*[@unitRef and not(starts-with(local-name(), 'DatiAnagrafici'))]" use="name()"/>
<xsl:template match="/x:xbrl">
<html lang="it">
<head>
<meta charset="utf-8"/>
<title>Bilancio in formato XBRL (esteso)</title>
<style type="text/css">
body { font-family: Arial, sans-serif; font-size: 10pt; }
table { border-collapse: collapse; }
td, th { border: 1px solid #999999; padding: 2px 6px; }
td.importo { text-align: right; }
</style>
</head>
<body>
<h1>Bilancio in formato <xsl:text>esteso</xsl:text></h1>
<p>Esercizio dal <xsl:value-of select="x:context[@id='d_Attuale']/x:period/x:startDate"/>
 al <xsl:value-of select="x:context[@id='d_Attuale']/x:period/x:endDate"/></p>
<h2>Dati anagrafici</h2>
<table>
<xsl:for-each select="*[starts-with(local-name(), 'DatiAnagrafici')]">
<tr><th><xsl:value-of select="substring-after(local-name(), 'DatiAnagrafici')"/></th><td><xsl:value-of select="."/></td></tr>
</xsl:for-each>
</table>
<h2>Voci di bilancio</h2>
<table>
<tr><th>Voce</th><th>Esercizio corrente</th><th>Esercizio precedente</th></tr>
<xsl:for-each select="*[@unitRef and not(starts-with(local-name(), 'DatiAnagrafici')) and generate-id() = generate-id(key('elemento', name())[1])]">
<xsl:variable name="nome" select="name()"/>
<tr>
<td><xsl:value-of select="local-name()"/></td>
<td class="importo"><xsl:value-of select="/x:xbrl/*[name() = $nome and substring-after(@contextRef, '_') = 'Attuale']"/></td>
<td class="importo"><xsl:value-of select="/x:xbrl/*[name() = $nome and substring-after(@contextRef, '_') = 'Precedente']"/></td>
</tr>
</xsl:for-each>
</table>
</body>
</html>
</xsl:template>
</xsl:stylesheet>
