<?xml version="1.0" encoding="US-ASCII"?>
<!-- Offline table stylesheet: a prepared page document becomes a seven-column table of values.
     The output goes into the base page's body through innerHTML, so it holds no script element:
     everything works through inline handlers that call the base page's functions or the control. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:output method="html" indent="no"/>
<xsl:strip-space elements="*"/>

<xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
<xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
<xsl:variable name="lineFeed" select="'&#10;'"/>

<!-- Class ids of the display controls: GUI elements take parameters, charts, graphs and grids lists. -->
<xsl:variable name="classBar" select="'clsid:88BA09E1-0E6C-4479-B306-F7455600088A'"/>
<xsl:variable name="classChart" select="'clsid:8CC341E2-1A0A-4F3E-8BA7-CE7477274C9E'"/>
<xsl:variable name="classGraph" select="'clsid:4C48935C-6BAE-460A-BC3B-9727BDE871A3'"/>
<xsl:variable name="classGrid" select="'clsid:68A8C0EF-4D14-4869-8516-5142559ED40B'"/>
<xsl:variable name="classBitEnumeration" select="'clsid:40146165-7460-4EB1-BA0C-9A8FC29B3D9A'"/>
<xsl:variable name="classPredefinedNumber" select="'clsid:90D8F4B3-B0C0-4D33-8C95-F77EADD61F30'"/>
<xsl:variable name="cellStyle" select="'border:1px solid black'"/>
<xsl:variable name="fullWidth" select="'width:100%;max-width:none;box-sizing:border-box'"/>

<!-- Menus that never become sub-menu buttons, and the standard methods that are never shown. -->
<xsl:variable name="hiddenMenus" select="'|Menu_File|Menu_Help|Menu_Options|OnlineDialog_Device_NodeAddress|'"/>
<xsl:variable name="standardMethods" select="concat('|std_CommWay|std_NodeAddress|std_LoadinDevice|std_LoadinPC|std_Einstellungen|',
  'std_Untereintraege|std_Save|std_Eigenschaften|std_Comparison|std_Print|std_PrintPreview|std_PrintSetup|',
  'std_PageSetup|std_Schriftfelder|std_Exit|std_Hilfethemen|std_HilfeKontext|std_HilfeGeraet|',
  'methodOpenDeviceManual|methodOpenDeviceDatasheet|std_HilfeEinfuehrung|std_HilfeErsteSchritte|',
  'std_Hilfebenutzen|std_Info|std_Funktionsleiste|std_Statuszeile|std_Update|std_DetectDevice|',
  'std_CheckDeviceIdentification|std_CheckDeviceIdentificationUpload|std_CheckDeviceIdentificationDownload|',
  'std_CheckWriteProtection|method_set|')"/>
<xsl:variable name="inputSize20" select="concat('|PHYS_TAG_DESC|PHYS_DESCRIPTOR|PHYS_SOFTWARE_REVISION|PHYS_HARDWARE_REVISION|',
  'PHYS_SERIAL_NUM|PHYS_DEVICE_SER_NUM|PHYS_PRODUCTCODE|PHYS_DEVICE_TYPE|PARPROTSOFTVERSIONSTRING|')"/>
<xsl:variable name="windowKinds" select="'|Window|Dialog|Menu|OnlineWindow|OfflineWindow|'"/>

<!-- Tooltip ids carry an enumerator's value inside a script string: letters, digits, "-" and "."
     stay, every other ASCII character becomes "_" and its two hex digits, the two Unicode line
     separators "_u2028" and "_u2029"; other characters stay. -->
<xsl:variable name="keySafe" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-.'"/>
<xsl:variable name="keyEscaped">&#9;&#10;&#13; !"#$%&amp;'()*+,/:;&lt;=&gt;?@[\]^_`{|}~&#127;</xsl:variable>
<xsl:variable name="keyHex" select="'090A0D202122232425262728292A2B2C2F3A3B3C3D3E3F405B5C5D5E5F607B7C7D7E7F'"/>

<!-- ===== Helpers ===== -->

<xsl:template name="tooltip-key">
  <xsl:param name="text"/>
  <xsl:variable name="length" select="string-length($text)"/>
  <xsl:choose>
    <xsl:when test="$length &gt; 1">
      <!-- Halves keep the recursion shallow for long values. -->
      <xsl:variable name="half" select="floor($length div 2)"/>
      <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="substring($text, 1, $half)"/></xsl:call-template>
      <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="substring($text, $half + 1)"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="$length = 0"/>
    <xsl:when test="contains($keySafe, $text)"><xsl:value-of select="$text"/></xsl:when>
    <xsl:when test="contains($keyEscaped, $text)">
      <xsl:value-of select="concat('_', substring($keyHex, 2 * string-length(substring-before($keyEscaped, $text)) + 1, 2))"/>
    </xsl:when>
    <xsl:when test="$text = '&#8232;'">_u2028</xsl:when>
    <xsl:when test="$text = '&#8233;'">_u2029</xsl:when>
    <xsl:otherwise><xsl:value-of select="$text"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- An id inside a script is a plain decimal number; anything else becomes -1, which the control ignores. -->
<xsl:template name="number">
  <xsl:param name="text"/>
  <xsl:choose>
    <xsl:when test="string-length($text) &gt; 0 and string-length($text) &lt;= 10 and translate($text, '0123456789', '') = ''
                    and number($text) &lt;= 2147483647">
      <xsl:call-template name="without-leading-zeros"><xsl:with-param name="digits" select="$text"/></xsl:call-template>
    </xsl:when>
    <xsl:otherwise>-1</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- Written from the digits themselves: the number's own text form may use an exponent. -->
<xsl:template name="without-leading-zeros">
  <xsl:param name="digits"/>
  <xsl:choose>
    <xsl:when test="starts-with($digits, '0') and string-length($digits) &gt; 1">
      <xsl:call-template name="without-leading-zeros"><xsl:with-param name="digits" select="substring($digits, 2)"/></xsl:call-template>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="$digits"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="event-call">
  <xsl:param name="id"/>
  <xsl:param name="event"/>
  <xsl:text>window.external.CallEventHandler(</xsl:text>
  <xsl:call-template name="number"><xsl:with-param name="text" select="$id"/></xsl:call-template>
  <xsl:text>, '</xsl:text>
  <xsl:value-of select="$event"/>
  <xsl:text>')</xsl:text>
</xsl:template>

<xsl:template name="tooltip-id">
  <xsl:param name="displayId"/>
  <xsl:param name="value"/>
  <xsl:text>TT_</xsl:text>
  <xsl:call-template name="number"><xsl:with-param name="text" select="$displayId"/></xsl:call-template>
  <xsl:text>_</xsl:text>
  <xsl:call-template name="tooltip-key"><xsl:with-param name="text" select="$value"/></xsl:call-template>
</xsl:template>

<!-- The key of a variable in the control's parameter table: the value object of its VALUE, else its own ID. -->
<xsl:template name="value-key">
  <xsl:choose>
    <xsl:when test="translate(name(..), $lower, $upper) = 'VALUE' and string-length(../@value_object) &gt; 0
                    and translate(../@value_object, '0123456789', '') = ''">
      <xsl:value-of select="../@value_object"/>
    </xsl:when>
    <xsl:otherwise><xsl:value-of select="@ID"/></xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="label-text">
  <xsl:value-of select="translate(@label, '&amp;', '')"/>
</xsl:template>

<xsl:template name="unique-display-id">
  <xsl:if test="@uniqueDisplayId">
    <xsl:attribute name="uniqueDisplayId"><xsl:value-of select="@uniqueDisplayId"/></xsl:attribute>
  </xsl:if>
</xsl:template>

<!-- Line feeds become line breaks; the text itself stays text. Halves keep the recursion shallow
     for texts of many lines. -->
<xsl:template name="lines">
  <xsl:param name="text"/>
  <xsl:variable name="length" select="string-length($text)"/>
  <xsl:choose>
    <xsl:when test="not(contains($text, $lineFeed))"><xsl:value-of select="$text"/></xsl:when>
    <xsl:when test="$length = 1"><br/></xsl:when>
    <xsl:otherwise>
      <xsl:variable name="half" select="floor($length div 2)"/>
      <xsl:call-template name="lines"><xsl:with-param name="text" select="substring($text, 1, $half)"/></xsl:call-template>
      <xsl:call-template name="lines"><xsl:with-param name="text" select="substring($text, $half + 1)"/></xsl:call-template>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<!-- Every entry writes table rows of its own; the layout grid only orders them. -->
<xsl:template name="rows">
  <xsl:apply-templates select="*"/>
</xsl:template>

<xsl:template name="wide-row">
  <xsl:param name="content"/>
  <tr><td colspan="7"><xsl:copy-of select="$content"/></td></tr>
</xsl:template>

<xsl:template name="frame">
  <xsl:variable name="label"><xsl:call-template name="label-text"/></xsl:variable>
  <tr>
    <td colspan="7">
      <div>
        <xsl:call-template name="unique-display-id"/>
        <fieldset>
          <xsl:if test="string-length($label) &gt; 0"><legend><xsl:value-of select="$label"/></legend></xsl:if>
          <table width="100%"><xsl:call-template name="rows"/></table>
        </fieldset>
      </div>
    </td>
  </tr>
</xsl:template>

<xsl:template name="navigation-button">
  <img src="res:/CUS/#220" width="16" height="16" alt=""/>
  <button type="button" name="{@name}" title="{@help}">
    <xsl:call-template name="unique-display-id"/>
    <xsl:attribute name="onclick">
      <xsl:call-template name="event-call"><xsl:with-param name="id" select="@ID"/><xsl:with-param name="event" select="'NavigateTo'"/></xsl:call-template>
    </xsl:attribute>
    <img src="res:/CUS/#234" width="16" height="16" alt=""/>
    <xsl:text>&#160;</xsl:text>
    <b><xsl:call-template name="label-text"/></b>
  </button>
  <xsl:text>&#160;</xsl:text>
</xsl:template>

<xsl:template name="control-height">
  <xsl:param name="size"/>
  <xsl:choose>
    <xsl:when test="$size = 'XX_SMALL' or $size = 'X_SMALL'">120</xsl:when>
    <xsl:when test="$size = 'SMALL'">160</xsl:when>
    <xsl:when test="$size = 'LARGE'">280</xsl:when>
    <xsl:when test="$size = 'X_LARGE' or $size = 'XX_LARGE'">400</xsl:when>
    <xsl:otherwise>200</xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template match="VARIABLE" mode="param">
  <param ID="{@ID}" NAME="{@name}" label="{@label}"/>
</xsl:template>

<!-- ===== The page ===== -->

<xsl:template match="/">
  <html>
    <body>
      <div class="top" uniqueDisplayId="">
        <form onsubmit="return false;">
          <xsl:apply-templates select="*" mode="root"/>
        </form>
      </div>
    </body>
  </html>
</xsl:template>

<xsl:template name="value-table">
  <table width="500">
    <tr>
      <th width="150" style="{$cellStyle}">Name</th>
      <th width="20" style="{$cellStyle}">State</th>
      <th width="150" style="{$cellStyle}">Value</th>
      <th width="30" style="{$cellStyle}">Unit</th>
      <th width="50" style="{$cellStyle}">Minimum</th>
      <th width="50" style="{$cellStyle}">Default</th>
      <th width="50" style="{$cellStyle}">Maximum</th>
    </tr>
    <xsl:call-template name="rows"/>
  </table>
</xsl:template>

<xsl:template match="MENU" mode="root">
  <xsl:if test="@validity = 'true'">
    <p>
      <button type="button" class="title" id="{@ID}" name="{@name}" title="{@help}">
        <img src="res:/CUS/#235" width="16" height="16" alt=""/>
        <xsl:text>&#160;</xsl:text>
        <b><xsl:call-template name="label-text"/></b>
      </button>
    </p>
    <xsl:if test="not(@guitype = 'Page')">
      <xsl:variable name="subMenus" select="TR/TD/ITEM/MENU[@validity = 'true' and not(contains($hiddenMenus, concat('|', @name, '|')))]"/>
      <xsl:if test="$subMenus">
        <p class="submenus">
          <xsl:for-each select="$subMenus"><xsl:call-template name="navigation-button"/></xsl:for-each>
        </p>
      </xsl:if>
    </xsl:if>
    <hr/>
    <xsl:call-template name="value-table"/>
  </xsl:if>
</xsl:template>

<xsl:template match="EDIT_DISPLAY" mode="root">
  <p title="{@help}"><b><xsl:call-template name="label-text"/></b></p>
  <xsl:call-template name="value-table"/>
</xsl:template>

<xsl:template match="*" mode="root">
  <xsl:apply-templates select="."/>
</xsl:template>

<!-- ===== Grid and containers ===== -->

<xsl:template match="text()"/>

<xsl:template match="*">
  <xsl:apply-templates select="*"/>
</xsl:template>

<xsl:template match="TD">
  <xsl:if test="not(number(@Span) = 0)"><xsl:apply-templates select="*"/></xsl:if>
</xsl:template>

<xsl:template match="COLUMNBREAK|ROWBREAK|SEPARATOR|ENUMERATOR|BITENUMERATOR|IMAGE|GRAPH|GRID|EDIT_DISPLAY"/>

<xsl:template match="ITEM">
  <xsl:if test="not(contains(@qualifier, 'HIDDEN'))"><xsl:apply-templates select="*"/></xsl:if>
</xsl:template>

<xsl:template match="MENU">
  <xsl:if test="@validity = 'true'">
    <xsl:variable name="container" select="../../../../@guitype"/>
    <xsl:if test="$container = 'Group' or $container = 'Page'"><xsl:call-template name="frame"/></xsl:if>
  </xsl:if>
</xsl:template>

<xsl:template match="GUI_ELEMENT">
  <xsl:if test="@validity = 'true'">
    <xsl:choose>
      <xsl:when test="@guitype = 'Group'">
        <xsl:choose>
          <xsl:when test="../../../../@guitype = 'Group' and ../../../../../../../../@guitype = 'Group'">
            <tr><td colspan="7"><xsl:call-template name="navigation-button"/></td></tr>
          </xsl:when>
          <xsl:when test="../../../../@guitype = 'Group'"><xsl:call-template name="frame"/></xsl:when>
          <xsl:otherwise>
            <tr>
              <td colspan="7" style="{$cellStyle};background-color:aqua;font-weight:bold"><xsl:call-template name="label-text"/></td>
            </tr>
            <xsl:call-template name="rows"/>
          </xsl:otherwise>
        </xsl:choose>
      </xsl:when>
      <xsl:when test="@guitype = 'Val'">
        <tr>
          <td colspan="7">
            <div>
              <xsl:call-template name="unique-display-id"/>
              <fieldset>
                <legend><xsl:call-template name="label-text"/></legend>
                <table width="100%">
                  <xsl:apply-templates select="(ITEM[1]//VARIABLE)[1]"><xsl:with-param name="labelSize" select="'10pt'"/></xsl:apply-templates>
                </table>
              </fieldset>
            </div>
          </td>
        </tr>
      </xsl:when>
      <!-- Display controls have no place in the table: their values appear as ordinary rows. -->
      <xsl:otherwise><xsl:apply-templates select="*"/></xsl:otherwise>
    </xsl:choose>
  </xsl:if>
</xsl:template>

<xsl:template match="COLLECTION">
  <xsl:call-template name="frame"/>
</xsl:template>

<!-- ===== Entries ===== -->

<xsl:template match="STRING">
  <xsl:if test="@value">
    <tr>
      <td colspan="7">
        <p title="{@help}">
          <xsl:call-template name="lines"><xsl:with-param name="text" select="@value"/></xsl:call-template>
        </p>
      </td>
    </tr>
  </xsl:if>
</xsl:template>

<xsl:template match="RuntimeError">
  <tr>
    <td colspan="7">
      <h3 Identification="RuntimeError" style="color:red;text-align:center">Runtime error: Menu can not be shown</h3>
      <br/>
      <p style="text-align:center"><xsl:value-of select="translate(@value, '&amp;', '')"/></p>
    </td>
  </tr>
</xsl:template>

<xsl:template match="METHOD">
  <xsl:if test="@validity = 'true' and not(contains($standardMethods, concat('|', @name, '|')))">
    <tr>
      <td colspan="7">
        <input type="button" id="{@ID}" name="{@name}" value="{@label}" title="{@help}" style="{$fullWidth}">
          <xsl:attribute name="onclick">
            <xsl:call-template name="event-call"><xsl:with-param name="id" select="@ID"/><xsl:with-param name="event" select="'MethodCall'"/></xsl:call-template>
          </xsl:attribute>
        </input>
      </td>
    </tr>
  </xsl:if>
</xsl:template>

<xsl:template match="CHART">
  <xsl:if test="@validity = 'true'"><xsl:apply-templates select="*"/></xsl:if>
</xsl:template>

<!-- ===== Variables ===== -->

<xsl:template match="VARIABLE">
  <xsl:param name="labelSize" select="''"/>
  <xsl:if test="../@validity = 'true'">
    <xsl:variable name="key"><xsl:call-template name="value-key"/></xsl:variable>
    <xsl:variable name="keyNumber"><xsl:call-template name="number"><xsl:with-param name="text" select="$key"/></xsl:call-template></xsl:variable>
    <xsl:variable name="bitValue" select="ancestor::BITVALUE[1]"/>
    <xsl:choose>
      <xsl:when test="@type = 'BITENUMERATED' and $bitValue">
        <xsl:variable name="bit" select="BITENUMERATOR[@value = $bitValue/@value][1]"/>
        <tr>
          <td style="{$cellStyle}">
            <input type="checkbox" ID="{@displayId}" ParId="{$keyNumber}" NAME="{@name}" bitId="{$bitValue/@value}" title="{$bit/@help}">
              <xsl:call-template name="unique-display-id"/>
              <xsl:call-template name="field-events"><xsl:with-param name="key" select="$keyNumber"/><xsl:with-param name="change" select="'onclick'"/></xsl:call-template>
              <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="disabled">disabled</xsl:attribute></xsl:if>
            </input>
          </td>
          <td colspan="6" style="{$cellStyle}"><xsl:value-of select="$bit/@description"/></td>
        </tr>
      </xsl:when>
      <xsl:otherwise>
        <tr>
          <td align="right" style="{$cellStyle};font-weight:bold">
            <xsl:if test="$labelSize != ''"><xsl:attribute name="style"><xsl:value-of select="concat($cellStyle, ';font-weight:bold;font-size:', $labelSize)"/></xsl:attribute></xsl:if>
            <xsl:if test="not(contains(../@qualifier, 'NO_LABEL'))"><xsl:value-of select="@label"/></xsl:if>
          </td>
          <td style="{$cellStyle}">
            <img src="res:/CUS/#220" width="16" height="16" alt="">
              <xsl:attribute name="ID"><xsl:value-of select="concat(@displayId, '_Status')"/></xsl:attribute>
            </img>
          </td>
          <td style="{$cellStyle}">
            <xsl:call-template name="value-element"><xsl:with-param name="key" select="$keyNumber"/></xsl:call-template>
          </td>
          <td style="{$cellStyle}">
            <xsl:if test="not(contains(../@qualifier, 'NO_UNIT'))"><xsl:value-of select="@unit"/></xsl:if>
          </td>
          <!-- Range texts come from the DTM: text like every other, never markup. -->
          <td style="{$cellStyle}"><xsl:value-of select="@minimum"/></td>
          <td style="{$cellStyle}"><xsl:value-of select="@default"/></td>
          <td style="{$cellStyle}"><xsl:value-of select="@maximum"/></td>
        </tr>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:if>
</xsl:template>

<xsl:template name="value-element">
  <xsl:param name="key"/>
  <xsl:choose>
    <xsl:when test="@type = 'FLOAT' and ENUMERATOR">
      <object ID="{@displayId}" ParId="{$key}" NAME="{@name}" classid="{$classPredefinedNumber}" width="100%">
        <xsl:call-template name="unique-display-id"/>
        <xsl:apply-templates select="." mode="param"/>
      </object>
    </xsl:when>
    <xsl:when test="@type = 'INDEX' or @type = 'ENUMERATED' or (ENUMERATOR and not(@type = 'BITENUMERATED'))">
      <xsl:call-template name="enumeration-select"><xsl:with-param name="key" select="$key"/></xsl:call-template>
    </xsl:when>
    <xsl:when test="@type = 'BITENUMERATED'">
      <object ID="{@displayId}" ParId="{$key}" NAME="{@name}" classid="{$classBitEnumeration}">
        <xsl:call-template name="unique-display-id"/>
        <xsl:variable name="sizes" select="substring-after(@style, ' ')"/>
        <xsl:variable name="columns" select="number(substring-before($sizes, ' '))"/>
        <xsl:variable name="lines" select="number(substring-after($sizes, ' '))"/>
        <xsl:choose>
          <xsl:when test="starts-with(@style, 'MULTILINE') and $columns = $columns and $lines = $lines">
            <xsl:attribute name="width"><xsl:value-of select="$columns * 9 + 20"/></xsl:attribute>
            <xsl:attribute name="height"><xsl:value-of select="$lines * 17 + 8"/></xsl:attribute>
          </xsl:when>
          <xsl:otherwise>
            <xsl:attribute name="height">
              <xsl:call-template name="control-height"><xsl:with-param name="size" select="@display_height"/></xsl:call-template>
            </xsl:attribute>
          </xsl:otherwise>
        </xsl:choose>
        <xsl:apply-templates select="." mode="param"/>
      </object>
    </xsl:when>
    <xsl:when test="(@type = 'ASCII' or @type = 'PACKED_ASCII') and (contains(@value, $lineFeed) or contains(../@value, $lineFeed) or contains(@style, 'MULTILINE'))">
      <pre ID="{@displayId}" ParId="{$key}" NAME="{@name}" type="MULTILINE" class="multiline" style="{$fullWidth}">
        <xsl:call-template name="unique-display-id"/>
        <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="readonly">true</xsl:attribute></xsl:if>
        <xsl:value-of select="concat(../@value, $lineFeed)"/>
      </pre>
    </xsl:when>
    <xsl:otherwise>
      <xsl:variable name="type" select="translate(@type, $lower, $upper)"/>
      <xsl:variable name="name" select="translate(@name, $lower, $upper)"/>
      <!-- The table's inputs carry no value: the control writes it. -->
      <input ID="{@displayId}" ParId="{$key}" NAME="{@name}">
        <xsl:if test="$type = 'PASSWORD'"><xsl:attribute name="type">password</xsl:attribute></xsl:if>
        <xsl:call-template name="unique-display-id"/>
        <xsl:attribute name="style">
          <xsl:value-of select="$fullWidth"/>
          <xsl:if test="not($type = 'ASCII' or $type = 'PACKED_ASCII' or $type = 'PASSWORD' or $type = 'VISIBLE')">;text-align:right</xsl:if>
        </xsl:attribute>
        <xsl:attribute name="size">
          <xsl:choose>
            <xsl:when test="contains($inputSize20, concat('|', $name, '|'))">20</xsl:when>
            <xsl:when test="$name = 'PHYS_MESSAGE'">30</xsl:when>
            <xsl:otherwise>15</xsl:otherwise>
          </xsl:choose>
        </xsl:attribute>
        <xsl:call-template name="field-events"><xsl:with-param name="key" select="$key"/><xsl:with-param name="change" select="'onkeypress'"/></xsl:call-template>
        <xsl:if test="not(@handling = 'ReadWrite')"><xsl:attribute name="disabled">disabled</xsl:attribute></xsl:if>
      </input>
    </xsl:otherwise>
  </xsl:choose>
</xsl:template>

<xsl:template name="field-events">
  <xsl:param name="key"/>
  <xsl:param name="change"/>
  <xsl:attribute name="onfocus">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnReceivedFocus'"/></xsl:call-template>
  </xsl:attribute>
  <xsl:attribute name="onblur">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnLostFocus'"/></xsl:call-template>
  </xsl:attribute>
  <xsl:attribute name="{$change}">
    <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnChange'"/></xsl:call-template>
  </xsl:attribute>
</xsl:template>

<xsl:template name="enumeration-select">
  <xsl:param name="key"/>
  <xsl:variable name="displayId" select="@displayId"/>
  <select ID="{@displayId}" NAME="{@name}" ParId="{$key}" style="{$fullWidth}">
    <xsl:call-template name="unique-display-id"/>
    <xsl:attribute name="onchange">
      <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnSelectChange'"/></xsl:call-template>
    </xsl:attribute>
    <xsl:attribute name="onblur">
      <xsl:call-template name="event-call"><xsl:with-param name="id" select="$key"/><xsl:with-param name="event" select="'OnSelectChange'"/></xsl:call-template>
    </xsl:attribute>
    <xsl:attribute name="onmouseover">
      <xsl:text>doTooltip(event,'</xsl:text>
      <xsl:call-template name="tooltip-id">
        <xsl:with-param name="displayId" select="$displayId"/>
        <xsl:with-param name="value" select="ENUMERATOR[1]/@value"/>
      </xsl:call-template>
      <xsl:text>')</xsl:text>
    </xsl:attribute>
    <xsl:attribute name="onmouseout">hideTip()</xsl:attribute>
    <xsl:for-each select="ENUMERATOR">
      <option value="{@value}">
        <xsl:choose>
          <xsl:when test="string-length(@description) &gt; 0"><xsl:value-of select="@description"/></xsl:when>
          <xsl:otherwise><xsl:value-of select="@value"/></xsl:otherwise>
        </xsl:choose>
      </option>
    </xsl:for-each>
  </select>
  <xsl:for-each select="ENUMERATOR[string-length(@help) &gt; 0]">
    <div class="tooltip">
      <xsl:attribute name="ID">
        <xsl:call-template name="tooltip-id">
          <xsl:with-param name="displayId" select="$displayId"/>
          <xsl:with-param name="value" select="@value"/>
        </xsl:call-template>
      </xsl:attribute>
      <xsl:value-of select="@help"/>
    </div>
  </xsl:for-each>
</xsl:template>

</xsl:stylesheet>
